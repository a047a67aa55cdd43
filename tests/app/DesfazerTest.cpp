// The session's undo: the last step first, and what is still undoable at the
// end of the session made final.
#include "app/Desfazer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zunda::app::Desfazer;

TEST(Desfazer, UndoesTheLastStepFirstAndMakesTheRestFinalAtTheEnd) {
    std::vector<std::string> feito;
    {
        Desfazer d;
        EXPECT_FALSE(d.desfazer());
        EXPECT_EQ(d.aviso(), "Nada para desfazer.");
        for (const char* nome : {"A", "B", "C"}) {
            d.registrar(
                {std::string(nome) + " de volta", [&feito, nome] { feito.push_back(std::string("volta ") + nome); },
                 [&feito, nome] { feito.push_back(std::string("final ") + nome); }},
                std::string(nome) + " saiu");
        }
        EXPECT_EQ(d.aviso(), "C saiu");
        ASSERT_TRUE(d.desfazer());
        EXPECT_EQ(d.aviso(), "Desfeito: C de volta.");
        ASSERT_TRUE(d.desfazer());
        EXPECT_EQ(feito, (std::vector<std::string>{"volta C", "volta B"}));
    }
    // Only A was still undoable: its loss is made final, once.
    EXPECT_EQ(feito, (std::vector<std::string>{"volta C", "volta B", "final A"}));
}
