#pragma once
// Working state of one BuildOutputOptions call, shared by the steps of the
// builder's files. Internal to the argument builder.
#include <string>
#include <utility>
#include <vector>

#include "conversion/build_context.h"
#include "tasks/tdvditem.h"

namespace conversion::detail {

struct ArgumentWork {
  ArgumentWork(tasks::TDVDItem& i, const BuildContext& c) : item(i), ctx(c) {}

  tasks::TDVDItem& item;
  const BuildContext& ctx;
  std::string options;  // each option after a blank
  std::string chain;    // video filters, comma-separated
  std::string ext;      // output extension, lower case (container rules may rename it)
  int W0 = 0, H0 = 0;   // working source size
  int W1 = 0, H1 = 0;   // working output size
  bool forced_size = false;
  std::string ch, sr, fps, size, aspect;
  std::string vcodec, acodec;  // chosen encoders
  std::string vdef, adef;      // expected encoders
  bool edits = false;
  bool allow_video_copy = true;  // false on the second pass, when a copy cannot honour the options
  std::string path;              // output file name; empty when no name is free
  std::string path_error;        // then: why
  int threads = 0;               // encoder threads requested
  // Inputs the engine generates beside the source (name, option string),
  // for a container that needs a stream the source lacks.
  std::vector<std::pair<std::string, std::string>> generated;
  int generated_video = -1;  // the input number of a generated picture

  void Add(const std::string& option) { options += " " + option; }
  void Filter(const std::string& filter) { chain += (chain.empty() ? "" : ",") + filter; }
  bool HasVideo() const { return item.OutWidth + item.OutHeight > 0; }
};

std::string Lower(std::string s);
std::string Upper(std::string s);
bool Contains(const std::string& s, const std::string& part);
// The number in a text such as SourceAspect, or 0 when it is not one.
double NumberOr0(const std::string& text);
// Integer division toward zero, then times two: v div 2 * 2.
inline long long Even(long long v) { return v / 2 * 2; }

// Whether the source's input drops its pictures: no video stream, or an
// audio file's extension (its cover picture is not converted).
bool InputGivesNoVideo(const tasks::TDVDItem& item);

// Container rules by output extension.
void ApplyContainerRules(ArgumentWork& w);
// Crop, display aspect and letterbox/pillarbox padding, then the scale filter.
void ApplyGeometry(ArgumentWork& w);

}  // namespace conversion::detail
