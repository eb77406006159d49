#include "screen/text_screen.h"

#include "run/run_error.h"

namespace taviko {

// Placeholder: the full placement and byte rules come with the text screen.
TextScreen::TextScreen(Display& display, ByteSink& stream, bool console)
    : display_(display), stream_(stream), console_(console) {}

void TextScreen::Open() {}
void TextScreen::Clear() {
  row_ = 1;
  column_ = 1;
}
void TextScreen::Locate(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns)
    Raise(ErrorKind::kIllegalFunctionCall, "Locate");
  row_ = row;
  column_ = column;
}
void TextScreen::WriteText(std::string_view text) { stream_.Write(text); }
void TextScreen::EndLine() { stream_.Write("\r\n"); }
void TextScreen::YieldToChild() { stream_.Flush(); }
void TextScreen::ResumeAfterChild() {}
void TextScreen::Close() { stream_.Flush(); }

}  // namespace taviko
