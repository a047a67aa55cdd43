#pragma once
// The one QApplication every window benchmark shares, offscreen, never
// destroyed: it must outlive whatever the benchmark library tears down at exit.

#include <QApplication>
#include <cstdlib>

namespace zunda::bench {

inline QApplication& aplicativo() {
    static int argc = 1;
    static char nome[] = "bench_app";
    static char* argv[] = {nome, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace zunda::bench
