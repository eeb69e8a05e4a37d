# 32-bit ARM with Debian's cross compiler. The phone's ABI is the soft-float
# EABI on ARMv5TE, which is what Debian's armel (arm-linux-gnueabi) targets:
# unsigned char, 32-bit long and pointers, no unaligned word loads.
# Programs run under qemu-arm with the cross libraries as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(HANDSET_CROSS_TRIPLE arm-linux-gnueabi)
set(HANDSET_CROSS_SYSROOT /usr/${HANDSET_CROSS_TRIPLE})

set(CMAKE_C_COMPILER ${HANDSET_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${HANDSET_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH ${HANDSET_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs are position-dependent executables: the phone's Android 2.x loader
# cannot start a position-independent one. Libraries stay position-independent.
set(CMAKE_EXE_LINKER_FLAGS_INIT -no-pie)

# Used by add_test and by gtest_discover_tests to run the test programs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${HANDSET_CROSS_SYSROOT})
