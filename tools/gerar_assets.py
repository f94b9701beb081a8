#!/usr/bin/env python3
"""Makes the program's own assets: pictures, icon and interface sounds.

    python3 tools/gerar_assets.py [pasta_de_saida]     (default: assets/ of the repository)

Writes logo.png (512 x 512), background.png (1920 x 1080), icone_ov.ico (16 to
256 pixels) and click.mp3, success.mp3, error.mp3 (synthesised, under a second).

Needs, only to run this script (the program itself does not):
  - a C++ compiler, pkg-config and Qt 6 Gui (qt6-base-dev): the pictures are
    drawn by a small Qt program embedded below, compiled into a temporary folder;
  - the MP3 encoder `lame` (Debian package lame: apt-get install lame).
The sounds are synthesised here with the standard library alone; the results are
deterministic, so running the script again gives the same files.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

TAXA = 44100

DESENHO_CPP = r"""
#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <QFile>
#include <cstdio>

namespace {

const QColor MARINHO_CLARO(0x1b, 0x33, 0x5c);
const QColor MARINHO(0x0d, 0x1d, 0x3a);
const QColor MARINHO_ESCURO(0x05, 0x0d, 0x1e);

QLinearGradient ouro(QPointF a, QPointF b) {
    QLinearGradient g(a, b);
    g.setColorAt(0.00, QColor(0xfb, 0xee, 0xb8));
    g.setColorAt(0.28, QColor(0xe6, 0xc3, 0x5c));
    g.setColorAt(0.55, QColor(0xc0, 0x93, 0x2e));
    g.setColorAt(0.78, QColor(0xe9, 0xcb, 0x6e));
    g.setColorAt(1.00, QColor(0x8a, 0x63, 0x18));
    return g;
}

// The monogram on its navy tile, drawn in a square of side s. Small sizes get
// thicker lines and no fine facets, so the icon still reads at 16 pixels.
QImage desenhar_logo(int s) {
    QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool pequeno = s < 48;
    const double u = s / 512.0;

    // Tile.
    const double margem = pequeno ? 0.0 : 6 * u;
    const QRectF ladrilho(margem, margem, s - 2 * margem, s - 2 * margem);
    const double raio = s * 0.2;
    QRadialGradient fundo(QPointF(s * 0.32, s * 0.22), s * 0.95);
    fundo.setColorAt(0.0, MARINHO_CLARO);
    fundo.setColorAt(0.55, MARINHO);
    fundo.setColorAt(1.0, MARINHO_ESCURO);
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawRoundedRect(ladrilho, raio, raio);
    if (!pequeno) {
        QPen borda(QColor(0xd9, 0xb4, 0x4a, 150), 5 * u);
        p.setPen(borda);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ladrilho.adjusted(14 * u, 14 * u, -14 * u, -14 * u), raio * 0.82, raio * 0.82);
    }

    // Ring: the "O".
    const QPointF centro(s * 0.5, s * 0.575);
    const double r = s * 0.265;
    const double espessura = s * (pequeno ? 0.11 : 0.07);
    QPen anel(QBrush(ouro(QPointF(centro.x() - r, centro.y() - r), QPointF(centro.x() + r, centro.y() + r))),
              espessura, Qt::SolidLine, Qt::FlatCap);
    p.setPen(anel);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centro, r, r);
    if (!pequeno) {
        // Polished edges: a light rim outside, a shadow inside.
        p.setPen(QPen(QColor(255, 246, 214, 120), 2.2 * u));
        p.drawEllipse(centro, r + espessura / 2, r + espessura / 2);
        p.setPen(QPen(QColor(70, 45, 8, 140), 2.2 * u));
        p.drawEllipse(centro, r - espessura / 2, r - espessura / 2);
        p.setPen(QPen(QColor(255, 255, 240, 150), 4 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(centro.x() - r, centro.y() - r, 2 * r, 2 * r), 200 * 16, 50 * 16);
    }

    // Gem mounted on top of the ring.
    const double gy = centro.y() - r - espessura * 0.15;  // girdle line
    const double gw = s * (pequeno ? 0.34 : 0.27);
    const double coroa = s * (pequeno ? 0.08 : 0.075);
    const double pavilhao = s * (pequeno ? 0.13 : 0.12);
    const QPointF e(s * 0.5 - gw / 2, gy - coroa * 0.15), d(s * 0.5 + gw / 2, gy - coroa * 0.15);
    const QPointF te(s * 0.5 - gw * 0.3, gy - coroa), td(s * 0.5 + gw * 0.3, gy - coroa);
    const QPointF ponta(s * 0.5, gy + pavilhao);
    QPolygonF gema;
    gema << e << te << td << d << ponta;
    p.setPen(pequeno ? Qt::NoPen : QPen(QColor(0x5a, 0x3e, 0x0c), 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ouro(te, ponta));
    p.drawPolygon(gema);
    if (!pequeno) {
        // Facets: lighter crown, two tones on the pavilion.
        const QPointF m(s * 0.5, gy - coroa * 0.15);
        auto faceta = [&](QPolygonF f, QColor c) {
            p.setBrush(c);
            p.drawPolygon(f);
        };
        faceta(QPolygonF() << e << te << QPointF(s * 0.5 - gw * 0.12, m.y()), QColor(255, 244, 200, 170));
        faceta(QPolygonF() << te << td << QPointF(s * 0.5 + gw * 0.12, m.y()) << QPointF(s * 0.5 - gw * 0.12, m.y()),
               QColor(255, 250, 225, 210));
        faceta(QPolygonF() << td << d << QPointF(s * 0.5 + gw * 0.12, m.y()), QColor(240, 205, 110, 160));
        faceta(QPolygonF() << e << QPointF(s * 0.5 - gw * 0.12, m.y()) << ponta, QColor(200, 150, 50, 150));
        faceta(QPolygonF() << QPointF(s * 0.5 - gw * 0.12, m.y()) << QPointF(s * 0.5 + gw * 0.12, m.y()) << ponta,
               QColor(250, 225, 140, 150));
        faceta(QPolygonF() << QPointF(s * 0.5 + gw * 0.12, m.y()) << d << ponta, QColor(140, 95, 20, 170));
        // A glint.
        p.setPen(Qt::NoPen);
        const QPointF luz(s * 0.5 - gw * 0.14, gy - coroa * 0.62);
        QRadialGradient brilho(luz, s * 0.03);
        brilho.setColorAt(0, QColor(255, 255, 255, 240));
        brilho.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(brilho);
        p.drawEllipse(luz, s * 0.03, s * 0.03);
    }

    // The "V" inside the ring, with tapered strokes like a cut letter.
    if (!pequeno) {
        const double topo = centro.y() - r * 0.44, base = centro.y() + r * 0.54;
        const double abertura = r * 0.50, grosso = r * 0.22, fino = r * 0.085;
        QPainterPath v;
        v.moveTo(centro.x() - abertura - grosso * 0.5, topo);
        v.lineTo(centro.x() - abertura + grosso * 0.5, topo);
        v.lineTo(centro.x() + fino * 0.2, base - r * 0.3);
        v.lineTo(centro.x() + abertura - fino * 0.5, topo);
        v.lineTo(centro.x() + abertura + fino * 0.5 + r * 0.02, topo);
        v.lineTo(centro.x() + fino * 0.35, base);
        v.lineTo(centro.x() - fino * 0.35, base);
        v.closeSubpath();
        // Serifs.
        const double serifa = r * 0.16, altura = r * 0.05;
        v.addRect(QRectF(centro.x() - abertura - grosso * 0.5 - serifa * 0.5, topo - altura, grosso + serifa, altura));
        v.addRect(QRectF(centro.x() + abertura - fino * 0.5 - serifa * 0.55, topo - altura, fino + serifa * 1.1, altura));
        v.setFillRule(Qt::WindingFill);
        p.setPen(QPen(QColor(0x5a, 0x3e, 0x0c, 200), 1.6 * u));
        p.setBrush(ouro(QPointF(centro.x() - abertura, topo), QPointF(centro.x() + abertura, base)));
        p.drawPath(v.simplified());
    } else {
        QPainterPath v;
        const double topo = centro.y() - r * 0.45, base = centro.y() + r * 0.5, a = r * 0.55;
        v.moveTo(centro.x() - a, topo);
        v.lineTo(centro.x(), base);
        v.lineTo(centro.x() + a, topo);
        p.setPen(QPen(QBrush(ouro(QPointF(0, topo), QPointF(0, base))), s * 0.1, Qt::SolidLine, Qt::FlatCap,
                      Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(v);
    }
    p.end();
    return img;
}

QImage desenhar_fundo(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(QPointF(0, 0), QPointF(w * 0.6, h));
    base.setColorAt(0.0, QColor(0x13, 0x27, 0x4e));
    base.setColorAt(0.55, QColor(0x0a, 0x18, 0x34));
    base.setColorAt(1.0, QColor(0x05, 0x0c, 0x1d));
    p.fillRect(img.rect(), base);

    // A faint warm glow in the upper right, kept small so the navy stays clean.
    QRadialGradient luz(QPointF(w * 0.9, h * 0.05), h * 0.55);
    luz.setColorAt(0.0, QColor(0xd9, 0xa8, 0x2a, 30));
    luz.setColorAt(0.5, QColor(0xd9, 0xa8, 0x2a, 9));
    luz.setColorAt(1.0, QColor(0xd9, 0xa8, 0x2a, 0));
    p.fillRect(img.rect(), luz);

    // Fine gold arcs sweeping across the corners, like lines engraved on a ring.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        const double raio = h * (0.8 + i * 0.12);
        p.setPen(QPen(QColor(0xe0, 0xb8, 0x48, (i == 1 ? 70 : 42) - i * 5), i == 1 ? 2.0 : 1.3));
        p.drawEllipse(QPointF(-w * 0.1, h * 1.2), raio * 1.25, raio);
    }
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(0xe0, 0xb8, 0x48, 40 - i * 8), 1.2));
        const double raio = h * (0.26 + i * 0.085);
        p.drawEllipse(QPointF(w * 1.03, h * -0.06), raio * 1.35, raio);
    }

    // Vignette, so the cards laid over the centre stand out.
    QRadialGradient vinheta(QPointF(w * 0.5, h * 0.5), w * 0.72);
    vinheta.setColorAt(0.55, QColor(0, 0, 0, 0));
    vinheta.setColorAt(1.0, QColor(0, 0, 0, 80));
    p.fillRect(img.rect(), vinheta);
    p.end();
    return img;
}

QByteArray png(const QImage& img) {
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "png");
    w.setQuality(0);  // smallest file: quality only trades zlib effort here
    w.write(img);
    return dados;
}

// An icon file: 32-bit DIB images for the small sizes, which every version of
// Windows reads, and PNG for 256 pixels, as Windows itself does.
QByteArray ico(const QList<int>& tamanhos) {
    QList<QByteArray> imagens;
    for (int t : tamanhos) {
        const QImage img = desenhar_logo(t).convertToFormat(QImage::Format_ARGB32);
        if (t >= 256) {
            imagens << png(img);
            continue;
        }
        QByteArray b;
        auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff)); };
        auto u16 = [&](quint16 v) { b.append(char(v & 0xff)); b.append(char(v >> 8)); };
        const int linha_mascara = ((t + 31) / 32) * 4;
        u32(40); u32(t); u32(2 * t); u16(1); u16(32); u32(0);
        u32(t * t * 4 + linha_mascara * t); u32(0); u32(0); u32(0); u32(0);
        for (int y = t - 1; y >= 0; --y) {
            const QRgb* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < t; ++x) {
                b.append(char(qBlue(px[x]))); b.append(char(qGreen(px[x])));
                b.append(char(qRed(px[x]))); b.append(char(qAlpha(px[x])));
            }
        }
        for (int y = t - 1; y >= 0; --y) {
            QByteArray linha(linha_mascara, 0);
            const QRgb* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < t; ++x)
                if (qAlpha(px[x]) == 0) linha[x / 8] = char(linha[x / 8] | (0x80 >> (x % 8)));
            b.append(linha);
        }
        imagens << b;
    }
    QByteArray saida;
    auto u16 = [&](quint16 v) { saida.append(char(v & 0xff)); saida.append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) saida.append(char((v >> (8 * i)) & 0xff)); };
    u16(0); u16(1); u16(quint16(tamanhos.size()));
    quint32 deslocamento = 6 + 16 * quint32(tamanhos.size());
    for (int i = 0; i < tamanhos.size(); ++i) {
        const int t = tamanhos[i];
        saida.append(char(t >= 256 ? 0 : t)); saida.append(char(t >= 256 ? 0 : t));
        saida.append(char(0)); saida.append(char(0));
        u16(1); u16(32); u32(quint32(imagens[i].size())); u32(deslocamento);
        deslocamento += quint32(imagens[i].size());
    }
    for (const QByteArray& img : imagens) saida.append(img);
    return saida;
}

bool gravar(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString pasta = QString::fromLocal8Bit(argv[1]);
    bool ok = gravar(pasta + "/logo.png", png(desenhar_logo(512)));
    ok = gravar(pasta + "/background.png", png(desenhar_fundo(1920, 1080))) && ok;
    ok = gravar(pasta + "/icone_ov.ico", ico({16, 24, 32, 48, 64, 128, 256})) && ok;
    return ok ? 0 : 1;
}
"""


def compilar_desenhista(pasta):
    fonte = os.path.join(pasta, "desenhar.cpp")
    binario = os.path.join(pasta, "desenhar")
    with open(fonte, "w", encoding="utf-8") as f:
        f.write(DESENHO_CPP)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Gui"], check=True,
                           capture_output=True, text=True).stdout.split()
    compilador = shutil.which("c++") or shutil.which("g++")
    subprocess.run([compilador, "-std=c++17", "-O1", "-fPIC", fonte, "-o", binario] + flags, check=True)
    return binario


# ---- Sounds ----

def envelope(t, ataque, decaimento):
    """Fast rise, exponential fall: the shape of a struck or plucked note."""
    if t < ataque:
        return t / ataque
    return math.exp(-(t - ataque) / decaimento)


def sino(freq, t):
    """A bell-like tone: the fundamental and a few softer, slightly inharmonic partials."""
    return (math.sin(2 * math.pi * freq * t)
            + 0.35 * math.sin(2 * math.pi * freq * 2.0 * t) * math.exp(-t / 0.12)
            + 0.15 * math.sin(2 * math.pi * freq * 3.01 * t) * math.exp(-t / 0.06))


def som_click():
    n = int(TAXA * 0.06)
    rnd = random.Random(7)
    amostras = []
    for i in range(n):
        t = i / TAXA
        tom = math.sin(2 * math.pi * 1850 * t) * envelope(t, 0.0015, 0.012)
        ruido = (rnd.random() * 2 - 1) * envelope(t, 0.0005, 0.003) * 0.35
        amostras.append(0.55 * (tom + ruido))
    return amostras


def som_sucesso():
    notas = [(0.0, 659.25), (0.11, 987.77)]  # E5 then B5: a bright rising fifth
    duracao = 0.62
    amostras = []
    for i in range(int(TAXA * duracao)):
        t = i / TAXA
        v = 0.0
        for inicio, freq in notas:
            if t >= inicio:
                v += sino(freq, t - inicio) * envelope(t - inicio, 0.004, 0.17)
        amostras.append(0.32 * v)
    return amostras


def som_erro():
    notas = [(0.0, 311.13), (0.14, 233.08)]  # E flat 4 then B flat 3: a falling fourth
    duracao = 0.5
    amostras = []
    for i in range(int(TAXA * duracao)):
        t = i / TAXA
        v = 0.0
        for inicio, freq in notas:
            if t >= inicio:
                u = t - inicio
                # Odd harmonics give it a soft, hollow buzz without harshness.
                tom = (math.sin(2 * math.pi * freq * u) + 0.3 * math.sin(2 * math.pi * freq * 3 * u)
                       + 0.12 * math.sin(2 * math.pi * freq * 5 * u))
                v += tom * envelope(u, 0.006, 0.11)
        amostras.append(0.36 * v)
    return amostras


def gravar_wav(caminho, amostras):
    # A short fade at the very end avoids a click when the tail is cut.
    cauda = int(TAXA * 0.01)
    for k in range(cauda):
        amostras[-1 - k] *= k / cauda
    with wave.open(caminho, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(TAXA)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, a)) * 32000)) for a in amostras))


def codificar_mp3(wav, mp3):
    lame = shutil.which("lame")
    if not lame:
        sys.exit("Falta o codificador MP3 'lame' (apt-get install lame).")
    subprocess.run([lame, "--quiet", "-m", "m", "-b", "64", "--noreplaygain", wav, mp3], check=True)


def main():
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    saida = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(raiz, "assets")
    os.makedirs(saida, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        desenhista = compilar_desenhista(tmp)
        ambiente = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([desenhista, saida], check=True, env=ambiente)
        for nome, gerar in (("click", som_click), ("success", som_sucesso), ("error", som_erro)):
            wav = os.path.join(tmp, nome + ".wav")
            gravar_wav(wav, gerar())
            codificar_mp3(wav, os.path.join(saida, nome + ".mp3"))
    for nome in sorted(os.listdir(saida)):
        print(f"{nome}: {os.path.getsize(os.path.join(saida, nome))} bytes")


if __name__ == "__main__":
    main()
