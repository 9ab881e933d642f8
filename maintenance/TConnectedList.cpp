/*
 * Asks one unit for its connected tool and turns the reply into the texts and the edition mark of
 * its place in the list.
 */
#include "maintenance/TConnectedList.h"

#include <cstdio>

#include "link/TWinComms.h"

std::string TConnectedList::VersionText(int v) {
    char t[48];
    std::snprintf(t, sizeof t, "%d.%2.2d.%2.2d", v / 10000, v / 100 % 100, v % 100);
    return t;
}

TConnectedList::Answer TConnectedList::Ask(TWinComms& link, int unit) {
    Answer a;
    std::string type;
    int version = 0;
    if (!link.ReadConnectedTool(unit, type, version)) {
        // The other fields keep their defaults, so mark stays 0 for no answer.
        a.status = "ERROR";
        return a;
    }
    a.toolType = type;
    a.version = VersionText(version);
    a.status = "OK";
    a.mark = Mark(version);
    return a;
}
