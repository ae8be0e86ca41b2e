// Tests of element counts, mass shares and Hill order.
#include "compounds/composition.hpp"

#include <gtest/gtest.h>
