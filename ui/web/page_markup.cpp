// Writes Form1's part of the page at build time: every control an element at its place, with its
// caption, font, colours, alignment, visibility, stacking and tab stop, and what a screen reader is
// told of it. So the browser draws the whole window before the program has started, and the
// program only changes what the engine sets.
//
// usage: page_markup TITLE_PICTURE FOLDER
// Writes into FOLDER, for assemble.py to put into the page: title.txt (the window's caption),
// controls.css (the rules that place and paint each control and the window) and window.html (the
// window's markup, with the title picture, a GIF, inside it).

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "form1_layout.h"
#include "form1_rules.h"

namespace {

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Base64(std::string_view bytes) {
  static constexpr std::string_view Digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    unsigned group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      group = group << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    }
    for (std::size_t i = 0; i < 4; ++i)
      text += i <= count ? Digits[group >> (18 - 6 * i) & 63] : '=';
  }
  return text;
}

std::string Px(int twips) { return std::to_string(form1::Pixels(twips, 96)) + "px"; }

std::string Colour(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

std::string_view AlignmentOf(Alignment alignment) {
  switch (alignment) {
    case Alignment::Centre:
      return "center";
    case Alignment::Right:
      return "right";
    case Alignment::None:
    case Alignment::Left:
      break;
  }
  return "left";
}

// The rules that place and paint each control, and the window itself.
std::string ControlRules() {
  std::ostringstream css;
  css << "#Form1{left:" << Px(Form1ScreenLeft) << ";top:" << Px(Form1ScreenTop)
      << ";width:" << Px(Form1ClientWidth) << ";height:" << Px(Form1ClientHeight)
      << ";background-color:" << Colour(Form1BackColor) << "}\n";
  std::map<Control, int> layer;
  for (Control container : {Control::Form1, Control::Frame1}) {
    int z = 0;
    for (Control control : form1::StackingBottomToTop(container)) layer[control] = z++;
  }
  for (const ControlRow& row : Form1Controls) {
    css << '#' << NameOf(row.control) << "{left:" << Px(row.left) << ";top:" << Px(row.top)
        << ";width:" << Px(row.width) << ";height:" << Px(row.height)
        << ";z-index:" << layer.at(row.control);
    // The family is the page's one face (page.css), which draws every family of the table.
    if (!row.font.family.empty()) {
      css << ";font-size:" << form1::FontPixels(row.font.points, 96)
          << "px;font-weight:" << (row.font.bold ? 700 : 400);
      // The system's colour for control text where the table names none.
      css << ";color:" << (row.textColor ? Colour(*row.textColor) : "ButtonText");
    }
    if (row.background) css << ";background-color:" << Colour(*row.background);
    if (row.alignment != Alignment::None) css << ";text-align:" << AlignmentOf(row.alignment);
    css << "}\n";
  }
  return css.str();
}

// The tab stops in order, numbered from 1: the four options share theirs, as one radio group.
std::map<Control, int> TabIndexes() {
  std::map<Control, int> indexes;
  int index = 1;
  for (const std::vector<Control>& stop : form1::TabStops()) {
    for (Control control : stop) indexes[control] = index;
    ++index;
  }
  return indexes;
}

// What the page's elements are made of beside the layout table.
struct Sources {
  std::map<Control, int> tabIndexes;
  std::string titlePicture;  // a data URI
};

std::string Element(const ControlRow& row, const Sources& sources, const std::string& children) {
  std::string attributes = " id=\"" + NameOf(row.control) + '"';
  if (!row.shown) attributes += " hidden";
  if (const form1::Spoken* spoken = form1::SpokenOf(row.control);
      spoken != nullptr && !spoken->description.empty()) {
    attributes += " aria-description=\"" + Escaped(spoken->description) + '"';
  }
  std::string stop;
  if (const auto found = sources.tabIndexes.find(row.control); found != sources.tabIndexes.end()) {
    stop = " tabindex=\"" + std::to_string(found->second) + '"';
  }
  const std::string caption = Escaped(row.caption);
  switch (row.kind) {
    case Kind::Label:
      return "<div class=\"label\"" + attributes + '>' + caption + "</div>";
    case Kind::Frame:
      return "<fieldset class=\"frame\"" + attributes + "><legend>" + caption + "</legend>" +
             children + "</fieldset>";
    case Kind::OptionButton:
      // The tab stop is the radio button, inside the label that holds its caption.
      return "<label class=\"option\"" + attributes + "><input type=\"radio\" name=\"answer\"" +
             stop + "><span>" + caption + "</span></label>";
    case Kind::CommandButton:
      return "<button type=\"button\" class=\"command\"" + attributes + stop + '>' + caption +
             "</button>";
    case Kind::PictureBox:
      return "<img class=\"picture\"" + attributes + stop + " src=\"" + sources.titlePicture +
             "\" alt=\"" + Escaped(TitlePictureText) + "\">";
  }
  return {};
}

// The controls of a container in the table's order, each with its own children inside it.
std::string ChildrenOf(Control container, const Sources& sources) {
  std::string markup;
  for (const ControlRow& row : Form1Controls) {
    if (row.container != container) continue;
    markup += Element(row, sources, ChildrenOf(row.control, sources)) + '\n';
  }
  return markup;
}

std::string WindowMarkup(const Sources& sources) {
  // Drawn at once, but inert until the program has started: a click or key before then checks no
  // option and focuses no button behind the program's back, and a screen reader is not offered
  // controls that do nothing yet (aria-busy alone only asks it to wait for the changes).
  return "<main id=\"Form1\" aria-label=\"" + Escaped(Form1Caption) +
         "\" aria-busy=\"true\" inert>\n" + ChildrenOf(Control::Form1, sources) + "</main>";
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "usage: page_markup TITLE_PICTURE FOLDER\n";
    return 2;
  }
  std::ifstream picture(argv[1], std::ios::binary);
  const std::string gif{std::istreambuf_iterator<char>(picture), {}};
  if (!picture || gif.empty()) {
    std::cerr << "page_markup: cannot read " << argv[1] << '\n';
    return 1;
  }
  const Sources sources{TabIndexes(), "data:image/gif;base64," + Base64(gif)};
  const std::string folder = std::string(argv[2]) + '/';
  const bool written = Write(folder + "title.txt", Escaped(Form1Caption)) &&
                       Write(folder + "controls.css", ControlRules()) &&
                       Write(folder + "window.html", WindowMarkup(sources));
  return written ? 0 : 1;
}
