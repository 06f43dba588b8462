#include <memory>
#include <CHostServices.h>
