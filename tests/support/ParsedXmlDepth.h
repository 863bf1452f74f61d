#ifndef PARSEDXMLDEPTH_H
#define PARSEDXMLDEPTH_H

#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ConfigTextParse.h"

// How deep TinyXML's elements nest in what the configuration reader's parse read of the text (the
// root is 1), also where TinyXML stopped at a fault: it keeps each node it began. `whole` tells
// whether it parsed the text without one.
inline int parsedXmlDepth(const std::string& text, bool& whole) {
    TiXmlDocument doc;
    whole = parseConfigText(text, doc);
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> open = {{&doc, 0}};
    while (!open.empty()) {
        const auto node = open.back();
        open.pop_back();
        for (const TiXmlElement* e = node.first->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            deepest = std::max(deepest, node.second + 1);
            open.emplace_back(e, node.second + 1);
        }
    }
    return deepest;
}

#endif
