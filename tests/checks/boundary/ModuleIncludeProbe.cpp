// Compiled with a module target's include path and the one header PYRANDEL_PROBE_HEADER names: whether it builds
// says whether the module can see that header (see tests/checks/CMakeLists.txt).
#include PYRANDEL_PROBE_HEADER

int PyrandelModuleIncludeProbe()
{
    return 0;
}
