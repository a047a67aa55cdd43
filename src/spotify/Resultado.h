#pragma once
// A value or a Portuguese message saying why there is none: what the Spotify
// client's asynchronous answers and the response readers return.
//
// Thread rules: a plain value.

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace zunda::spotify {

template <class T>
class Resultado {
public:
    Resultado(T valor) : valor_(std::move(valor)) {}  // NOLINT: a value is a success
    static Resultado falha(const std::string& erro) {
        Resultado r;
        r.erro_ = erro;
        return r;
    }
    bool ok() const { return valor_.has_value(); }
    const T& valor() const { return *valor_; }
    T& valor() { return *valor_; }
    const std::string& erro() const { return erro_; }

private:
    Resultado() = default;
    std::optional<T> valor_;
    std::string erro_;
};

// An asynchronous answer: called once, on the UI thread.
template <class T>
using Pronto = std::function<void(Resultado<T>)>;

}  // namespace zunda::spotify
