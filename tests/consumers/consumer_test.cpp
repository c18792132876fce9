// SPDX-License-Identifier: MIT
// An outside project's program: exits 0 when the libraries give the published
// results.

#include "consumer_checks.h"

int main() { return RunConsumerChecks(); }
