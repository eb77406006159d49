#pragma once

#include <string>
#include <string_view>

namespace taviko {

// The byte-wise upper-case form of a text: a-z to A-Z and the code page 437
// accented small letters to their code page 850 capitals (ÿ, ª and º to the
// plain Y, A and O); same length, every other byte kept. Nothing fails.
std::string UpperCaseForm(std::string_view text);

// The letter a-z raised to A-Z; every other byte as it is. The names, words
// and switches of DOS are upper-cased this way.
constexpr char RaiseLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A text with the letters a-z raised to A-Z, every other byte kept.
std::string RaiseLetters(std::string_view text);

}  // namespace taviko
