#pragma once
// A one-line JSON object written field by field, for the command line's
// machine-readable output.
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

class JsonLine {
 public:
  JsonLine& Text(const std::string& key, const std::string& value);
  JsonLine& Int(const std::string& key, int64_t value);
  JsonLine& Number(const std::string& key, double value);
  JsonLine& Bool(const std::string& key, bool value);
  JsonLine& Null(const std::string& key);
  JsonLine& TextList(const std::string& key, const std::vector<std::string>& values);
  // The object, "{...}" without a line break.
  std::string str() const { return "{" + body_ + "}"; }

 private:
  void Key(const std::string& key);
  std::string body_;
};

// `s` as a JSON string literal with its quotes; bytes that are not valid
// UTF-8 become U+FFFD so the line stays valid JSON.
std::string JsonQuote(const std::string& s);

}  // namespace cli
