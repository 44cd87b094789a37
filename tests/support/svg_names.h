// The names of an exported SVG picture, checked the way a renderer would
// resolve them: each symbol's definition and each break-link copy must
// keep to its own names.
#pragma once

#include <pugixml.hpp>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// Where a name is defined in the picture: the <symbol> or break-link copy
// (a group right inside a layer) it belongs to; nothing for the page.
inline pugi::xml_node NameScopeOf(pugi::xml_node node) {
  for (; node && node.type() == pugi::node_element; node = node.parent()) {
    if (std::string(node.name()) == "symbol") return node;
    if (std::string(node.name()) == "g" &&
        std::string(node.parent().attribute("inkscape:groupmode").value()) == "layer")
      return node;
  }
  return {};
}

inline std::vector<std::string> UrlTargets(const std::string& text) {
  static const std::regex url(R"(url\(\s*['"]?#([^)'"\s]+))", std::regex::icase);
  std::vector<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), url), end; it != end; ++it) names.push_back((*it)[1]);
  return names;
}

// Every problem with the names of a picture: ids defined twice, references
// that do not resolve or resolve outside their own symbol or copy, class
// names shared by two of them, selectors that match nothing of their own.
inline std::vector<std::string> NameProblems(const std::string& svg) {
  pugi::xml_document xml;
  if (!xml.load_string(svg.c_str())) return {"not XML"};
  std::vector<std::string> problems;
  std::map<std::string, pugi::xml_node> ids;  // id -> its scope
  std::map<std::string, std::set<std::string>> classes;  // class -> scopes' first ids
  const auto scopeName = [](pugi::xml_node scope) {
    return scope ? std::to_string(scope.offset_debug()) : std::string("page");
  };
  for (const auto& found : xml.select_nodes("//*[@id]")) {
    const pugi::xml_node node = found.node();
    if (!ids.emplace(node.attribute("id").value(), NameScopeOf(node)).second)
      problems.push_back(std::string("id defined twice: ") + node.attribute("id").value());
  }
  const auto resolve = [&](pugi::xml_node from, const std::string& id) {
    const auto target = ids.find(id);
    if (target == ids.end())
      problems.push_back("reference to nothing: #" + id);
    else if (NameScopeOf(from) && target->second != NameScopeOf(from))
      problems.push_back("reference outside its own symbol or copy: #" + id);
  };
  for (const auto& found : xml.select_nodes("//*")) {
    const pugi::xml_node node = found.node();
    for (const pugi::xml_attribute attribute : node.attributes()) {
      const std::string name = attribute.name();
      const std::string value = attribute.value();
      if ((name == "href" || name == "xlink:href") && value.rfind('#', 0) == 0) resolve(node, value.substr(1));
      for (const std::string& id : UrlTargets(value)) resolve(node, id);
      if (name == "class") {
        std::istringstream words(value);
        for (std::string word; words >> word;) classes[word].insert(scopeName(NameScopeOf(node)));
      }
    }
  }
  for (const auto& [name, scopes] : classes)
    if (scopes.size() > 1) problems.push_back("class shared by two symbols or copies: " + name);
  for (const auto& found : xml.select_nodes("//*[local-name()='style']")) {
    const pugi::xml_node style = found.node();
    const std::string sheet = style.text().get();
    for (const std::string& id : UrlTargets(sheet)) resolve(style, id);
    const std::string selectors = std::regex_replace(sheet, std::regex(R"(\{[^}]*\})"), " ");
    static const std::regex selector(R"(([.#])([A-Za-z_][\w-]*))");
    for (std::sregex_iterator it(selectors.begin(), selectors.end(), selector), end; it != end; ++it) {
      const std::string name = (*it)[2];
      if ((*it)[1] == "#") {
        resolve(style, name);
      } else if (!classes.count(name) || !classes[name].count(scopeName(NameScopeOf(style)))) {
        problems.push_back("selector matching nothing of its own: ." + name);
      }
    }
  }
  return problems;
}

}  // namespace test
