# SPDX-License-Identifier: MIT
# aarch64 Linux with Debian's g++-aarch64-linux-gnu, tests under qemu-aarch64.
set(text_transform_demo_processor aarch64)
set(text_transform_demo_triplet aarch64-linux-gnu)
set(text_transform_demo_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
