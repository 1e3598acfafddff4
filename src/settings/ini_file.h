#pragma once
#include <cstdint>
#include <string>

namespace settings {

// A Windows-style INI file read and written one key at a time.
//
// Every call opens the file by its path, reads or writes one key and closes
// it again: nothing is cached, so a value written is seen by the next read.
// Section and key names compare case-insensitively; blanks around names and
// values are dropped, and a value wrapped in double quotes loses them.
// Reads never fail: a missing or unreadable file, section or key gives the
// default, and so does a value holding a control character (a NUL, a tab, a
// line break), which no setting can hold; such values are not written either. A write creates the file,
// section and key as needed and keeps every other line as it was; the new text replaces the file in one
// rename, so a failed write leaves the old file whole. Writes report failure only through their return value.
// Main thread only.
class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  bool HasKey(const std::string& section, const std::string& key) const;
  std::string ReadText(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal (or 0x hex) integers; anything else gives the default.
  int64_t ReadInt64(const std::string& section, const std::string& key, int64_t def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // True for any integer other than 0.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  // A number with a decimal point; anything else gives the default.
  double ReadFloat(const std::string& section, const std::string& key, double def) const;

  bool WriteText(const std::string& section, const std::string& key, const std::string& value) const;
  bool WriteInteger(const std::string& section, const std::string& key, int64_t value) const;
  bool WriteBool(const std::string& section, const std::string& key, bool value) const;
  bool WriteFloat(const std::string& section, const std::string& key, double value) const;
  bool EraseSection(const std::string& section) const;
  // True also when there was no such key.
  bool EraseKey(const std::string& section, const std::string& key) const;

 private:
  std::string path_;
};

}  // namespace settings
