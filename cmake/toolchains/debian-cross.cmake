# SPDX-License-Identifier: MIT
# Cross-compiling with Debian's cross compilers for the target triplet
# text_transform_demo_triplet (whose multiarch folders are named
# text_transform_demo_multiarch, where that is set), running every test under qemu-user through
# CMAKE_CROSSCOMPILING_EMULATOR (qemu_name), with the target's C library from
# /usr/<triplet>. No binfmt_misc handler is needed.
#
# GoogleTest comes from Debian's libgtest-dev:<arch>, which installs beside
# the host's. OpenSSL, the tests' oracle, comes from the target's libssl-dev
# unpacked by scripts/cross_openssl.sh under build/cross-openssl/<triplet>,
# since installing it could change the host's own libssl; it is linked
# statically, so nothing of it is needed at run time.
if(NOT text_transform_demo_multiarch)
  set(text_transform_demo_multiarch ${text_transform_demo_triplet})
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${text_transform_demo_processor})
set(CMAKE_CXX_COMPILER ${text_transform_demo_triplet}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${text_transform_demo_qemu} -L /usr/${text_transform_demo_triplet})

get_filename_component(text_transform_demo_openssl
                       "${CMAKE_CURRENT_LIST_DIR}/../../build/cross-openssl/${text_transform_demo_triplet}/usr"
                       ABSOLUTE)
set(OPENSSL_ROOT_DIR ${text_transform_demo_openssl})
set(OPENSSL_INCLUDE_DIR ${text_transform_demo_openssl}/include)
set(OPENSSL_CRYPTO_LIBRARY
    ${text_transform_demo_openssl}/lib/${text_transform_demo_multiarch}/libcrypto.a)
set(OPENSSL_USE_STATIC_LIBS TRUE)
# The target's own configuration headers of OpenSSL.
set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${text_transform_demo_openssl}/include/${text_transform_demo_multiarch}")
