// Started by composition/CHostServices.h; #include "composition/CHostServices.h" is for the client.
#include "velmo/CCompositionGrid.h"
#include "velmo/subcomposition/CLayout.h"
#include "orvex/CServiceDirectory.h"
