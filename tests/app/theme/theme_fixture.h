#pragma once
// Every widget test starts from the light theme at scale 1 and leaves it that
// way, so tests do not depend on each other's theme changes.
#include "theme/app_theme.h"

#include <gtest/gtest.h>

class ThemedTest : public testing::Test {
protected:
    void SetUp() override { AppTheme::light().apply(); }
    void TearDown() override { AppTheme::light().apply(); }
};
