// main() for QtTest tests of the framework's forms: the application object
// first, since it brings up the window system that every form needs.
#pragma once

#include <QTest>

#include "vcl/Application.h"

#define PENRELAY_VCL_TEST_MAIN(TestClass)       \
    int main(int argc, char** argv) {           \
        TApplication application(argc, argv);   \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
