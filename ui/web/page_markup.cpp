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
#include <vector>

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
  // At its screen place where the page has room, moved up and left only as far as it must where
  // it has not; a pixel is left for its frame.
  css << "#Form1{left:clamp(1px,100% - " << Px(Form1ClientWidth) << " - 1px," << Px(Form1ScreenLeft)
      << ");top:clamp(1px,100% - " << Px(Form1ClientHeight) << " - 1px," << Px(Form1ScreenTop)
      << ");width:" << Px(Form1ClientWidth) << ";height:" << Px(Form1ClientHeight)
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
      // The desktop's black for control text where the table names none: a system colour is
      // grey in some browsers.
      css << ";color:" << Colour(row.textColor.value_or(Rgb{0, 0, 0}));
    }
    if (row.background) css << ";background-color:" << Colour(*row.background);
    if (row.alignment != Alignment::None) css << ";text-align:" << AlignmentOf(row.alignment);
    css << "}\n";
  }
  return css.str();
}

// The title picture is a data URI.
std::string Element(const ControlRow& row, const std::string& titlePicture,
                    const std::string& children) {
  std::string attributes = " id=\"" + NameOf(row.control) + '"';
  if (!row.shown) attributes += " hidden";
  if (const form1::Spoken* spoken = form1::SpokenOf(row.control);
      spoken != nullptr && !spoken->description.empty()) {
    attributes += " aria-description=\"" + Escaped(spoken->description) + '"';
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
      return "<label class=\"option\"" + attributes +
             "><input type=\"radio\" name=\"answer\"><span>" + caption + "</span></label>";
    case Kind::CommandButton:
      return "<button type=\"button\" class=\"command\"" + attributes + '>' + caption + "</button>";
    case Kind::PictureBox:
      // A tab stop, as every control but the labels and the frame is.
      return "<img class=\"picture\"" + attributes + " tabindex=\"0\" src=\"" + titlePicture +
             "\" alt=\"" + Escaped(TitlePictureText) + "\">";
  }
  return {};
}

// The controls of a container in their tab order, each with its own children inside it: the
// page's order is the Tab key's, and a screen reader's.
std::string ChildrenOf(Control container, const std::string& titlePicture) {
  std::vector<const ControlRow*> rows;
  for (const ControlRow& row : Form1Controls) {
    if (row.container == container) rows.push_back(&row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ControlRow* a, const ControlRow* b) {
    return a->tabIndex < b->tabIndex;
  });
  std::string markup;
  for (const ControlRow* row : rows) {
    markup += Element(*row, titlePicture, ChildrenOf(row->control, titlePicture)) + '\n';
  }
  return markup;
}

std::string WindowMarkup(const std::string& titlePicture) {
  // Drawn at once, but inert until the program has started: a click or key before then checks no
  // option and focuses no button behind the program's back, and a screen reader is not offered
  // controls that do nothing yet (aria-busy alone only asks it to wait for the changes).
  // Its caption, which the desktop shows in the title bar, as the page's heading for a screen
  // reader.
  return "<main id=\"Form1\" aria-label=\"" + Escaped(Form1Caption) +
         "\" aria-busy=\"true\" inert>\n<h1 class=\"unseen\">" + Escaped(Form1Caption) + "</h1>\n" +
         ChildrenOf(Control::Form1, titlePicture) + "</main>";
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
  const std::string folder = std::string(argv[2]) + '/';
  const bool written =
      Write(folder + "title.txt", Escaped(Form1Caption)) &&
      Write(folder + "controls.css", ControlRules()) &&
      Write(folder + "window.html", WindowMarkup("data:image/gif;base64," + Base64(gif)));
  return written ? 0 : 1;
}
