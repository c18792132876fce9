# SPDX-License-Identifier: MIT
# i686 Linux with Debian's g++-i686-linux-gnu, tests under qemu-i386.
set(text_transform_demo_processor i686)
set(text_transform_demo_triplet i686-linux-gnu)
set(text_transform_demo_qemu qemu-i386)
set(text_transform_demo_multiarch i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
