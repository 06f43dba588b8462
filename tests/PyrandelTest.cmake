# Every test runs headless with a timeout; servers are started by the tests themselves on loopback.
function(pyrandel_add_test name)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PYRANDEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;PYRANDEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# A test whose programs load GStreamer (the simulator with its RTSP cameras, in process or as a child): the same
# settings, with the leak suppressions that also cover glib's abandoned quark table (see the file).
function(pyrandel_use_gstreamer_leak_rules name)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PYRANDEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;PYRANDEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-gstreamer.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
