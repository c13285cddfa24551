// The edge arrows arrive with their own change; until then no arrow is placed.
#include "match/Manager.h"

void Manager::ShowArrows() {}
