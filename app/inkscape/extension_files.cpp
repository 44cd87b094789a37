#include "app/inkscape/extension_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/inkscape/effect_values.h"
#include "app/session/option_text.h"
#include "record/param_table.h"

namespace app::inkscape {

namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// "jitter-scale.x" -> "Jitter scale x": what the window shows for a value.
std::string Label(const ParamInfo& info) {
  std::string label = info.valueName;
  for (char& c : label)
    if (c == '.' || c == '-') c = ' ';
  if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
  return label;
}

std::string Integer(int64_t value) { return std::to_string(value); }

// A float default as the window shows it: "100", "0.5".
std::string Decimal(float value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

void Param(std::string& out, const EffectValue& value, const std::string& indent) {
  const ParamInfo& info = *value.value.value;
  const int32_t page = value.value.page == kEveryPage ? 0 : value.value.page;
  const std::string common = "name=\"" + value.name + "\" gui-text=\"" + Escaped(Label(info)) +
                             "\" gui-description=\"" + Escaped(info.meaning[page] ? info.meaning[page] : "") + "\"";
  const ParamSlot stock = info.defaults[page];
  switch (ValueKindOf(info)) {
    case ValueKind::kCheckBox:
      out += indent + "<param " + common + " type=\"bool\">" + (stock.i != 0 ? "true" : "false") + "</param>\n";
      break;
    case ValueKind::kInteger:
      out += indent + "<param " + common + " type=\"int\" min=\"" + Integer(info.minimum[page]) + "\" max=\"" +
             Integer(info.maximum[page]) + "\">" + Integer(stock.i) + "</param>\n";
      break;
    case ValueKind::kNumber:
      out += indent + "<param " + common + " type=\"float\" precision=\"3\" min=\"" + Integer(info.minimum[page]) +
             "\" max=\"" + Integer(info.maximum[page]) + "\">" + Decimal(stock.f) + "</param>\n";
      break;
  }
}

void Options(std::string& out, const char* const* texts, int32_t count, const std::string& indent) {
  for (int32_t i = 0; i < count; ++i)
    out += indent + "<option value=\"" + Integer(i) + "\">" + Escaped(Trimmed(texts[i])) + "</option>\n";
}

}  // namespace

std::string InxText() {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Written by quillane from its parameter table: do not edit. -->\n"
      "<inkscape-extension xmlns=\"http://www.inkscape.org/namespace/inkscape/extension\">\n"
      "  <name>Quillane...</name>\n"
      "  <id>" + std::string(kEffectId) + "</id>\n";
  out += "  <param name=\"" + std::string(kPresetName) + "\" type=\"optiongroup\" appearance=\"combo\" "
         "gui-text=\"Preset\">\n"
         "    <option value=\"" + std::string(kNoPreset) + "\">(the values below)</option>\n";
  Options(out, kPresetTexts, kPresetCount, "    ");
  out += "  </param>\n"
         "  <label>With a preset chosen, the run is that preset (and the seed): the pages and the values below "
         "them are not used.</label>\n";
  // The three settings pages, each value with its range and default there.
  out += "  <param name=\"page\" type=\"notebook\">\n";
  static const char* const kPageNames[kPageCount] = {"headline", "layer", "row"};
  for (int32_t page = 0; page < kPageCount; ++page) {
    out += "    <page name=\"" + std::string(kPageNames[page]) + "\" gui-text=\"" +
           Escaped(Trimmed(kSettingsPageTexts[page])) + "\">\n";
    for (const EffectValue& value : EffectValues())
      if (value.value.page == page) Param(out, value, "      ");
    out += "    </page>\n";
  }
  out += "  </param>\n";
  out += "  <param name=\"" + std::string(kFillName) + "\" type=\"optiongroup\" appearance=\"combo\" "
         "gui-text=\"Fill mode\">\n";
  Options(out, kFillModeTexts, kFillModeCount, "    ");
  out += "  </param>\n";
  for (const EffectValue& value : EffectValues())
    if (value.value.page == kEveryPage) Param(out, value, "  ");
  out += "  <param name=\"" + std::string(kSeedName) + "\" type=\"int\" min=\"0\" max=\"" + Integer(kMaxSeed) +
         "\" gui-text=\"Seed\" gui-description=\"The seed of the random choices: the same values and seed give "
         "the same arrangement\">" + Integer(kDefaultSeed) + "</param>\n";
  out += "  <effect needs-live-preview=\"true\">\n"
         "    <object-type>all</object-type>\n"
         "    <effects-menu>\n"
         "      <submenu name=\"Generate\"/>\n"
         "    </effects-menu>\n"
         "  </effect>\n"
         "  <script>\n"
         "    <command location=\"inx\">" + std::string(kLauncherFileName) + "</command>\n"
         "  </script>\n"
         "</inkscape-extension>\n";
  return out;
}

std::string LauncherText(const std::string& command) {
  return "#!/bin/sh\n"
         "# Inkscape's effect \"Quillane...\": Inkscape runs this with the values of\n"
         "# its window and the document last; quillane inkscape does the work.\n"
         "exec \"" + command + "\" inkscape \"$@\"\n";
}

bool WriteExtensionFiles(const std::string& folder, const std::string& command, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code code;
  fs::create_directories(folder, code);
  if (code) {
    *error = "cannot make the folder " + folder + ": " + code.message();
    return false;
  }
  const auto write = [&](const std::string& name, const std::string& text) {
    const fs::path path = fs::path(folder) / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) *error = "cannot write " + path.string();
    return static_cast<bool>(file);
  };
  if (!write(kInxFileName, InxText()) || !write(kLauncherFileName, LauncherText(command))) return false;
  fs::permissions(fs::path(folder) / kLauncherFileName,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  code);
  if (code) {
    *error = "cannot make " + (fs::path(folder) / kLauncherFileName).string() + " executable: " + code.message();
    return false;
  }
  return true;
}

std::string UserExtensionsFolder() {
  if (const char* profile = std::getenv("INKSCAPE_PROFILE_DIR"); profile != nullptr && *profile != '\0')
    return std::string(profile) + "/extensions";
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0')
    return std::string(config) + "/inkscape/extensions";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::string(home) + "/.config/inkscape/extensions";
  return "";
}

}  // namespace app::inkscape
