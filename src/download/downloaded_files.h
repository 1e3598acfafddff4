#pragma once
// The library of downloaded media: which files of the download folder are
// listed, how each is recognised and filled for its row, and the folder's
// Download.ini of page addresses.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ff_decoder.h"
#include "tasks/tdvditem.h"

namespace download {

// The download folder (UserFolders::Download), with its trailing "/".
std::string DownloadFolder();

// A folder entry shown in the library: not hidden (the transfers' temporary
// files start with ".") and no ".ini" anywhere in its name.
bool ListedName(const std::string& name);

// Opens `file`, seeks to 0.1 s and decodes a picture (a file with sound only
// needs none), and refuses a single still picture. The decoder stays open on
// success. False: `not_convertible` tells whether it failed to open or was a
// still (true) or failed to decode (false).
bool Recognise(engine::TFFDecoder& decoder, const std::string& file, bool* not_convertible = nullptr);

struct FolderScan {
  std::vector<std::unique_ptr<tasks::TDVDItem>> Added;  // in name order
  std::vector<std::string> Unrecognised;                // file names
};

// Fills a row for every listed file of `folder` that `known` does not
// already hold; the decoder is closed afterwards. UI thread.
FolderScan ScanFolder(engine::TFFDecoder& decoder, const std::string& folder,
                      const std::function<bool(const std::string&)>& known);

// "Recognizing file: 1" or "Recognizing files (N):", two line breaks and up
// to nine names, "......" after them when there are more; empty for none.
std::string UnrecognisedMessage(const std::vector<std::string>& names);

// The page a downloaded file came from ("" when unknown), and forgetting it.
std::string PageOf(const std::string& folder, const std::string& file_name);
bool ForgetDownload(const std::string& folder, const std::string& file_name);

// Rows of the library list.
inline constexpr int kRowHeight = 85;
inline constexpr int kViewHeight = 570;
// The scroll bar's total height for `count` rows.
int ListHeight(int count);
// The row under a point `y` of the list scrolled by `scroll`.
int RowAt(int y, int scroll);

}  // namespace download
