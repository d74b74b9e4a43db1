// Placeholder until the support library is written.
#include "support/support.h"
