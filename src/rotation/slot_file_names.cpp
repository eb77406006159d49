/*
 * Builds a slot's file names by plain joining and cuts the directory off a path; no name rule is
 * applied here.
 */
#include "rotation/slot_file_names.h"

#include "base/text.h"

namespace taviko {

std::string LiveFileName(std::string_view base_path, std::string_view extension) {
  return JoinText({base_path, ".", extension});
}

std::string VariantFileName(std::string_view base_path, std::string_view number_text,
                            std::string_view extension) {
  return JoinText({base_path, number_text, ".", extension});
}

std::string DirectoryOf(std::string_view path) {
  std::size_t last = path.find_last_of("\\/");
  // In "C:\ART\LOGO.ANS" the last separator is at index 6, so the first seven characters are kept,
  // "C:\ART\".
  return std::string(last == std::string_view::npos ? std::string_view()
                                                    : path.substr(0, last + 1));
}

}  // namespace taviko
