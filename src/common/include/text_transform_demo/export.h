// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_EXPORT_H
#define TEXT_TRANSFORM_DEMO_EXPORT_H

// The libraries are built with hidden visibility, so that a shared library
// exports only what its public header declares with TEXT_TRANSFORM_DEMO_API.
// TEXT_TRANSFORM_DEMO_LOCAL keeps a member of an exported class hidden.
#if defined(__GNUC__)
#define TEXT_TRANSFORM_DEMO_API __attribute__((visibility("default")))
#define TEXT_TRANSFORM_DEMO_LOCAL __attribute__((visibility("hidden")))
#else
#define TEXT_TRANSFORM_DEMO_API
#define TEXT_TRANSFORM_DEMO_LOCAL
#endif

#endif  // TEXT_TRANSFORM_DEMO_EXPORT_H
