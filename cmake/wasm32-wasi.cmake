# Build for the browser: WebAssembly (wasm32-wasi) with Debian's clang-16,
# wasi-libc and libc++ (packages clang-16, lld-16, wasi-libc,
# libc++-16-dev-wasm32, libc++abi-16-dev-wasm32, libclang-rt-16-dev-wasm32).
# Debian's WebAssembly C++ runtime is built without exceptions, so nothing
# built here may throw: -fno-exceptions makes a throw a compile error.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(QUILLANE_WASM ON)

find_program(CMAKE_CXX_COMPILER NAMES clang++-16 REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# C for the libraries built from source for the page (libxml2).
find_program(CMAKE_C_COMPILER NAMES clang-16 REQUIRED)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
# libc++'s headers for this target live apart from the machine's own.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -isystem /usr/include/wasm32-wasi/c++/v1")
# A module without main: the page calls its exports.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mexec-model=reactor -Wl,--strip-debug")
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Only the build machine's header-only libraries may be taken, each through
# a folder of its own: /usr/include holds the machine's C library headers.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
