// The data store as the link sees it (link/LinkStore.h): the global DBase behind the link's
// store interface. TDBase installs it as the link's store source when it is created.
#pragma once

#include "link/LinkStore.h"

// The link's view of DBase; null while DBase is null.
TLinkStore* DBaseLinkStore();
