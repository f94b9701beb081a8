#pragma once

// Which optional facilities this installation has. A missing one only turns
// its own feature off: no pictures, no sounds, the platform's default icon.
namespace ourivel {

struct RecursosOpcionais {
    bool leitor_imagens = false;  // a PNG decoder is installed
    bool logo = false;            // logo.png present and readable
    bool fundo = false;           // background.png present and readable
    bool sons = false;            // the three sound files are present
};

// Looks at the image decoders and the asset files; cheap, touches nothing.
RecursosOpcionais sondar_recursos_opcionais();

}  // namespace ourivel
