// The outputs' paths against each other and the inputs, through the
// names the file system resolves them to.
#include "sheet/cli/output_list.h"

#include <algorithm>
#include <vector>

#include "sheet/io/inputs.h"
#include "sheet/io/outputs.h"
#include "sheet/report/report.h"

namespace sheet {

namespace {

// True when `path` is in `folder` under a name the report writes there
// (sheet/report/report.h): its page's files, a picture of cells or a part.
bool IsReportFile(const std::string& path, const std::string& folder) {
  std::string resolved = ResolvedPath(path);
  size_t slash = resolved.find_last_of('/');
  if (ResolvedPath(folder) != resolved.substr(0, std::max<size_t>(slash, 1)))
    return false;
  return IsReportName(resolved.substr(slash + 1));
}

}  // namespace

bool CheckOutputPaths(const Options& options, std::string* error) {
  // Two outputs in one file would be written over each other.
  struct Output {
    const char* name;
    const std::string* path;
    bool written;
  };
  std::vector<Output> outputs;
  for (const OutputEntry& o : kOutputs)
    outputs.push_back({o.option, &o.Path(options), o.made(options)});
  for (size_t i = 0; i < outputs.size(); i++)
    for (size_t j = i + 1; j < outputs.size(); j++)
      if (outputs[i].written && outputs[j].written &&
          SameFile(*outputs[i].path, *outputs[j].path)) {
        *error = std::string(outputs[i].name) + " and " + outputs[j].name +
                 " name the same file '" + *outputs[j].path + "'";
        return false;
      }
  // An input is read, never written: accepting a run as the next baseline
  // is a step of its own (a copy), not a side effect of the gate.
  std::vector<Output> inputs = {
      {"--text-file", &options.text_file, !options.text_file.empty()},
      {"--baseline", &options.baseline, !options.baseline.empty()},
      {"--text-baseline", &options.text_baseline,
       !options.text_baseline.empty()},
  };
  // Nor is a source's font file.
  for (const Source& source : options.sources.list)
    for (const FaceFile& face : source.face)
      if (face.Given()) inputs.push_back({"a source", &face.path, true});
  for (const Output& input : inputs)
    for (const Output& output : outputs)
      if (input.written && output.written &&
          SameFile(*input.path, *output.path)) {
        *error = std::string(input.name) + " and " + output.name +
                 " name the same file '" + Escaped(*output.path) + "'";
        return false;
      }
  // The names the report writes in its folder are the program's own: an
  // input or another output there would be replaced by the report's file.
  if (!options.html.empty()) {
    for (const Output& output : outputs) {
      if (!output.written || output.path == &options.html) continue;
      if (IsReportFile(*output.path, options.html)) {
        *error = std::string(output.name) + " '" + *output.path +
                 "' is a file the report in the --html folder '" +
                 options.html + "' writes";
        return false;
      }
      if (IsWithin(options.html, *output.path)) {
        *error = "the --html folder '" + options.html + "' is inside " +
                 output.name + " '" + *output.path + "'";
        return false;
      }
    }
    for (const Output& input : inputs)
      if (input.written && IsReportFile(*input.path, options.html)) {
        *error = std::string(input.name) + " '" + *input.path +
                 "' is a file the report in the --html folder '" +
                 options.html + "' writes";
        return false;
      }
  }
  return true;
}

}  // namespace sheet
