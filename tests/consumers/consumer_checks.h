// SPDX-License-Identifier: MIT
#ifndef TEXT_TRANSFORM_DEMO_CONSUMER_CHECKS_H
#define TEXT_TRANSFORM_DEMO_CONSUMER_CHECKS_H

// Returns 0, having said so on standard output, when the libraries give the
// published results; otherwise 1, having named each failure on standard error.
// Exported, for the consumer that puts the checks into a shared library of
// its own.
__attribute__((visibility("default"))) int RunConsumerChecks();

#endif  // TEXT_TRANSFORM_DEMO_CONSUMER_CHECKS_H
