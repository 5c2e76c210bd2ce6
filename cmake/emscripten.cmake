# Builds the web page with Debian's emscripten and runs what it built under node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript tools need Debian's node modules (acorn), which a node from elsewhere does not
# look for.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# Node 20's fetch cannot load a program's .wasm from a path.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node;--no-experimental-fetch)
# Listing a test program's tests means running it, so that is left to the test run.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
