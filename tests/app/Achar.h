#pragma once
// A widget of the window by its id (the layout's id is its objectName).

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

namespace zunda::testing {

template <typename T>
T* achar(QWidget& raiz, const char* id) {
    T* w = raiz.findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(w, nullptr) << "no widget #" << id;
    return w;
}

}  // namespace zunda::testing
