// kelvaro-reference: writes the reference of RCX Code from the tables, as docs/rcx-code.md
// (Markdown) or into a man page whose template holds the line @RCX_CODE_REFERENCE@.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "language/reference_text.h"

namespace {

constexpr const char* Usage =
    "usage: kelvaro-reference markdown OUT\n"
    "       kelvaro-reference man TEMPLATE OUT\n";

// The Markdown file says where it comes from, so that nobody edits it by hand.
std::string MarkdownFile() {
  return "<!-- Made by kelvaro-reference from the tables in language/; edit those, then build the "
         "target rcx-code-doc. -->\n\n" +
         MarkdownReference();
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  text = read.str();
  return static_cast<bool>(in);
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// The template with its placeholder line replaced by the reference section.
bool ManPage(const std::string& templatePath, std::string& page) {
  const std::string placeholder = "@RCX_CODE_REFERENCE@\n";
  if (!ReadFile(templatePath, page)) return false;
  const size_t at = page.find(placeholder);
  if (at == std::string::npos) return false;
  page.replace(at, placeholder.size(), RoffReference());
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string format = argc > 1 ? argv[1] : "";
  std::string text;
  if (format == "markdown" && argc == 3) text = MarkdownFile();
  else if (format != "man" || argc != 4) {
    std::cerr << Usage;
    return 2;
  } else if (!ManPage(argv[2], text)) {
    std::cerr << "kelvaro-reference: cannot read " << argv[2] << " or it has no @RCX_CODE_REFERENCE@ line\n";
    return 1;
  }
  if (WriteFile(argv[argc - 1], text)) return 0;
  std::cerr << "kelvaro-reference: cannot write " << argv[argc - 1] << "\n";
  return 1;
}
