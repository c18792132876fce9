# SPDX-License-Identifier: MIT
# s390x Linux with Debian's g++-s390x-linux-gnu, tests under qemu-s390x.
set(text_transform_demo_processor s390x)
set(text_transform_demo_triplet s390x-linux-gnu)
set(text_transform_demo_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
