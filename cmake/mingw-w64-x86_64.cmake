# 64-bit Windows (x86-64); the tree also builds the 32-bit program (cmake/mingw-w64-i686.cmake)
# in a tree of its own inside it.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
