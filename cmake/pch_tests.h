// The test suites' precompiled headers: the terminal's, plus the test frameworks.
#pragma once

#include "cmake/pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
