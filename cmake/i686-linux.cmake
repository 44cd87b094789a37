# Build for 32-bit x86 Linux with the machine's own compiler (-m32, from
# g++-multilib). Programs built this way run under qemu-i386 on a 64-bit
# machine that cannot run them natively. The float options of the 32-bit
# Windows module (SSE arithmetic, no fused multiply-add) come from the top
# CMakeLists, which adds them to every 32-bit x86 build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

find_program(CMAKE_CXX_COMPILER NAMES g++ REQUIRED)
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

find_program(QUILLANE_QEMU_I386 NAMES qemu-i386)
if(QUILLANE_QEMU_I386)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLANE_QEMU_I386})
endif()

# Only the build machine's architecture-independent packages (header-only
# libraries) may be taken; its 64-bit libraries cannot be linked.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
