// The import screen's analysis of one file of each kind the program reads,
// the workbook re-import review, and the reports screen with a receipt.
#include "tour_apoio.h"

#include "importacao/arquivos_sinteticos.h"
#include "planilha_ourivel/planilha_sintetica.h"
#include "store/banco.h"
#include "ui/ourivel_app.h"
#include "ui/screens/dialogo_planilha_ourivel.h"
#include "ui/screens/tela_importacao.h"
#include "ui/screens/tela_relatorios.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>

#include <string_view>

#include <xlsxwriter.h>

namespace ourivel::tour {

namespace {

// A Porto Seguro invoice workbook: two months on "Por Fatura", two cards,
// a payment and instalments, with real date cells.
QString fatura_porto_seguro(const QString& caminho) {
    lxw_workbook* wb = workbook_new(caminho.toUtf8().constData());
    // When the workbook can't be created the path is still returned, so the caller gets a name
    // either way and its list of files keeps its shape.
    if (!wb) return caminho;
    lxw_format* data = workbook_add_format(wb);
    // Excel stores a date as a serial number; this format on the cell is what marks it as a date,
    // day first, instead of a plain number.
    format_set_num_format(data, "dd/mm/yyyy");
    // This first sheet stays empty. All the rows go to the second one, so the data is not on the
    // sheet a reader meets first.
    workbook_add_worksheet(wb, "Por cartão");
    lxw_worksheet* aba = workbook_add_worksheet(wb, "Por Fatura");
    // One row of the sheet, with its gaps encoded in the values: an invalid dia leaves the date
    // cell out, a null descricao leaves the row blank, and parcelas at 0 means no instalment.
    struct Linha {
        QDate dia;
        const char* descricao;
        double valor;
        int parcela;
        int parcelas;
    };
    // The amounts add up and should keep doing so when a row changes. Card 0113 has 39.90 + 150.00
    // + 412.60 + 250.00 + 174.80 = 1027.30, and with the 300.00 of card 7390 that gives the Total
    // of 1327.30; the payment of -980.00 stays outside it. The second month is 150.00 + 95.00 +
    // 175.00 = 420.00. The "Loja Virtual*Casa" purchase runs across both months, as instalment 3
    // and then 4 of 10.
    const Linha linhas[] = {
        {QDate(2026, 8, 10), "Total", 1327.3, 0, 0},
        {QDate(2026, 7, 12), "pagamento", -980.0, 0, 0},
        {QDate(), "Subtotal - cartão 0113", 1027.3, 0, 0},
        {QDate(2026, 7, 15), "anuidade", 39.9, 0, 0},
        {QDate(2026, 7, 16), "Loja Virtual*Casa", 150.0, 3, 10},
        {QDate(2026, 7, 18), "Supermercado Pão Dourado", 412.6, 0, 0},
        {QDate(2026, 7, 21), "Posto Avenida", 250.0, 0, 0},
        {QDate(2026, 7, 25), "Farmácia São João", 174.8, 2, 3},
        {QDate(), "Subtotal - cartão 7390", 300.0, 0, 0},
        {QDate(2026, 7, 27), "Restaurante Sabor", 300.0, 0, 0},
        {QDate(), nullptr, 0, 0, 0},
        {QDate(2026, 9, 10), "Total", 420.0, 0, 0},
        {QDate(), "Subtotal - cartão 0113", 420.0, 0, 0},
        {QDate(2026, 8, 16), "Loja Virtual*Casa", 150.0, 4, 10},
        {QDate(2026, 8, 20), "Cinema Shopping", 95.0, 0, 0},
        {QDate(2026, 8, 22), "Pet Shop Amigo", 175.0, 0, 0},
    };
    lxw_row_t r = 0;
    worksheet_write_string(aba, r, 0, "Data", nullptr);
    worksheet_write_string(aba, r, 1, "Descrição", nullptr);
    worksheet_write_string(aba, r, 2, "Valor", nullptr);
    worksheet_write_string(aba, r, 3, "Parcela", nullptr);
    // The increment sits in the last header cell, so the five titles share row 0 and the data
    // starts on row 1.
    worksheet_write_string(aba, r++, 4, "Quantidade", nullptr);
    for (const Linha& l : linhas) {
        if (l.dia.isValid()) {
            lxw_datetime d{
                l.dia.year(), static_cast<uint8_t>(l.dia.month()), static_cast<uint8_t>(l.dia.day()), 0, 0, 0};
            worksheet_write_datetime(aba, r, 0, &d, data);
        }
        // Text and amount go together: without a description the 0 in valor is not written either,
        // which keeps the separator between the two months truly empty.
        if (l.descricao) {
            worksheet_write_string(aba, r, 1, l.descricao, nullptr);
            worksheet_write_number(aba, r, 2, l.valor, nullptr);
        }
        // A string_view can't be built from a null pointer, hence the empty text in its place.
        // Each "Total" row opens a month and repeats the two instalment titles in its own columns,
        // where other rows carry numbers.
        if (std::string_view(l.descricao ? l.descricao : "") == "Total") {
            worksheet_write_string(aba, r, 3, "Parcela", nullptr);
            worksheet_write_string(aba, r, 4, "Quantidade", nullptr);
        } else if (l.parcelas > 0) {
            worksheet_write_number(aba, r, 3, l.parcela, nullptr);
            worksheet_write_number(aba, r, 4, l.parcelas, nullptr);
        }
        // The row advances even when nothing was written, and that is how the blank separator
        // comes to exist.
        ++r;
    }
    // The file is put together and written here, and the workbook is freed along with its sheets
    // and formats, so aba and data can't be used after this call.
    workbook_close(wb);
    return caminho;
}

// The import screen's analysis of one file of each kind the program reads.
// A checking account statement of a bank as OFX 1.x (SGML, no end tags on
// the leaf elements), with the day's ledger balance: Pix in and out, bills,
// a debit purchase, a salary and bank fees.
QByteArray extrato_ofx() {
    // One statement entry. The sign of valor carries the direction and has to agree with tipo:
    // CREDIT is positive, DEBIT negative.
    struct Transacao {
        const char* tipo;
        int dia;
        double valor;
        const char* nome;
        const char* memo;
    };
    // These movements sum to 2770.92, so the ledger balance of 4371.92 written at the end implies
    // an opening balance of 1601.00. The days must stay between 1 and 22, the period declared in
    // DTSTART and DTEND.
    const Transacao transacoes[] = {
        {"CREDIT", 1, 6200.00, "SALARIO", "Crédito de salário - Empresa X"},
        {"DEBIT", 2, -1850.00, "ALUGUEL", "Pix enviado - Imobiliária Central"},
        {"DEBIT", 4, -289.90, "COMPRA DEBITO", "Supermercado Pão Dourado"},
        {"DEBIT", 5, -187.43, "PAGTO CONTA", "Conta de luz - Enel"},
        {"DEBIT", 7, -99.90, "PAGTO CONTA", "Internet TIM Live"},
        {"CREDIT", 8, 350.00, "PIX RECEBIDO", "Pix recebido - Júlia Silva"},
        {"DEBIT", 10, -1320.55, "PAGTO FATURA", "Pagamento de fatura do cartão"},
        {"DEBIT", 12, -45.00, "TARIFA", "Tarifa de pacote de serviços"},
        {"DEBIT", 15, -612.00, "BOLETO", "Mensalidade escolar"},
        {"DEBIT", 18, -74.30, "COMPRA DEBITO", "Farmácia São João"},
        {"CREDIT", 20, 1200.00, "RESGATE", "Resgate CDB"},
        {"DEBIT", 22, -500.00, "APLICACAO", "Aplicação CDB 110% CDI"},
    };
    // The empty line after NEWFILEUID separates the header from the SGML body and must stay.
    QByteArray t =
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:UTF-8\nCHARSET:NONE\n"
        "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
        "<OFX>\n<SIGNONMSGSRSV1>\n<SONRS>\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n</STATUS>\n"
        "<DTSERVER>20261123120000[-3:BRT]\n<LANGUAGE>POR\n</SONRS>\n</SIGNONMSGSRSV1>\n"
        "<BANKMSGSRSV1>\n<STMTTRNRS>\n<TRNUID>1\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n</STATUS>\n"
        "<STMTRS>\n<CURDEF>BRL\n<BANKACCTFROM>\n<BANKID>0341\n<BRANCHID>1234\n<ACCTID>56789-0\n"
        "<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n<DTSTART>20261101\n<DTEND>20261122\n";
    int n = 0;
    for (const Transacao& x : transacoes) {
        // The fourth row, for example, gives DTPOSTED 20261105, TRNAMT -187.43 and FITID 20261104.
        // The end of the FITID is the row's position, not its day, which keeps it unique even if
        // two entries share a date. Day 5 is padded to 05 because the date has a fixed width. The
        // name and memo go in as they are, so they must not contain markup characters.
        t += "<STMTTRN>\n<TRNTYPE>" + QByteArray(x.tipo) + "\n<DTPOSTED>202611" +
             QByteArray::number(x.dia).rightJustified(2, '0') + "\n<TRNAMT>" + QByteArray::number(x.valor, 'f', 2) +
             "\n<FITID>2026110" + QByteArray::number(++n) + "\n<NAME>" + x.nome + "\n<MEMO>" + x.memo +
             "\n</STMTTRN>\n";
    }
    t += "</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>4371.92\n<DTASOF>20261122\n</LEDGERBAL>\n</STMTRS>\n"
         "</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
    return t;
}

}  // namespace

void fotografar_importacao(OurivelApp& principal, DialogosDoTour& roteiro) {
    (void)roteiro;
    const QDir pasta(na_saida(QStringLiteral("arquivos_importacao")));
    // Opening a QFile for writing doesn't create missing folders, so the folder has to exist
    // before the first sample is written.
    QDir().mkpath(pasta.path());
    // The QFile is closed when the lambda returns, so the content is flushed before the screen
    // reads it. The path comes back even if the file could not be opened.
    const auto escrever = [&](const char* nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(QString::fromUtf8(nome));
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly)) f.write(conteudo);
        return caminho;
    };
    // Each entry pairs the picture's name with the sample's path. The initialisers run in order,
    // so all the samples are written before the loop opens the screen for the first one.
    const std::pair<const char*, QString> arquivos[] = {
        {"importacao_fatura_nubank", escrever("Nubank_2027-01-08.csv", sinteticos::fatura_nubank(80))},
        {"importacao_extrato_nubank", escrever("NU_98765432_01JAN2026_31DEZ2026.csv", sinteticos::extrato_nubank(80))},
        {"importacao_fatura_inter", escrever("fatura-inter-2026-01.csv", sinteticos::fatura_inter(80))},
        {"importacao_porto_seguro", fatura_porto_seguro(pasta.filePath(QStringLiteral("Fatura_Porto_Seguro.xlsx")))},
        {"importacao_tabela_generica", escrever("extrato_banco_exemplo.csv", sinteticos::tabela_generica(80))},
        {"importacao_extrato_ofx", escrever("extrato_itau_novembro.ofx", extrato_ofx())},
    };
    for (const auto& [foto, caminho] : arquivos) {
        escolher(principal, QStringLiteral("Importar fatura"), 300);
        // The screen is looked up again on every pass, so the loop doesn't rely on the same object
        // surviving a new choice in the menu.
        auto* tela = principal.findChild<TelaImportacao*>(QStringLiteral("tela_importacao"));
        if (!tela) {
            console() << "a tela de importação não abriu" << Qt::endl;
            return;
        }
        tela->abrir_arquivos({caminho});
        esperar(300);
        fotografar(&principal, QString::fromLatin1(foto));
    }
    // The last analysis at the smallest window.
    fotografar_no_tamanho(principal, QStringLiteral("importacao"));
}

// The reports screen in both modes, a receipt filled in and saved (its
// "Pronto" box), and the receipt's page as a PDF reader renders it.
void fotografar_relatorios(OurivelApp& principal, DialogosDoTour& roteiro) {
    escolher(principal, QStringLiteral("Relatórios BETA"), 600);
    auto* tela = principal.findChild<TelaRelatorios*>(QStringLiteral("tela_relatorios"));
    if (!tela) {
        console() << "a tela de relatórios não abriu" << Qt::endl;
        return;
    }
    // The first text completes the object name "campo_recibo_..." of a line edit and the second is
    // what gets typed, with amounts in Brazilian notation. A name without a matching field is
    // skipped silently.
    const std::pair<const char*, const char*> campos[] = {
        {"empresa", "Padaria São João Ltda"},
        {"empresa_doc", "12.345.678/0001-90"},
        {"referente", "Distribuição de lucros de maio"},
        {"valor", "4.250,00"},
        {"desconto", "150,00"},
        {"conta", "Pix - Banco Inter"},
        {"favorecido", "Conceição Araújo"},
        {"favorecido_doc", "123.456.789-00"},
        {"recibo", "0042"},
        {"talao", "7"},
        {"documento", "RG 12.345.678-9"},
        {"orgao", "SSP/SP"},
        {"localidade", "São Paulo"},
        {"observacao", "Pagamento referente ao exercício de 2026, conforme ata da reunião de sócios."},
    };
    for (const auto& [nome, texto] : campos)
        if (auto* c = tela->findChild<QLineEdit*>(QStringLiteral("campo_recibo_") + QLatin1String(nome)))
            c->setText(QString::fromUtf8(texto));
    esperar(200);
    fotografar(&principal, QStringLiteral("relatorios_recibo"));
    const QString pdf = na_saida(QStringLiteral("recibo_exemplo.pdf"));
    // The path is set before gerar_recibo is called, replacing whatever the list held. The same
    // path is read back by pdftoppm below.
    roteiro.arquivos = {pdf};
    tela->gerar_recibo();
    esperar(200);
    fotografar(&principal, QStringLiteral("relatorios_historico"));
    tela->definir_modo(TelaRelatorios::Modo::excel);
    esperar(200);
    fotografar(&principal, QStringLiteral("relatorios_excel"));
    fotografar_no_tamanho(principal, QStringLiteral("relatorios_excel"));
    // Back to the receipt mode, since the previous pictures left the screen in the Excel one.
    tela->definir_modo(TelaRelatorios::Modo::recibo);
    fotografar_no_tamanho(principal, QStringLiteral("relatorios_recibo"));

    const QString base = na_saida(QStringLiteral("recibo_pagina"));
    // The call blocks until pdftoppm ends. A program that can't be started gives a negative
    // result, so it lands in the else branch just like a failed conversion. With -singlefile the
    // page number is left out of the name, so the output is exactly base plus ".png".
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                           QStringLiteral("-singlefile"), pdf, base}) == 0) {
        salvar(QPixmap(base + QStringLiteral(".png")), QStringLiteral("recibo_pagina"));
        QFile::remove(base + QStringLiteral(".png"));
    } else {
        console() << "pdftoppm não rodou para " << pdf << Qt::endl;
    }
}

void fotografar_planilha_ourivel(OurivelApp& principal, DialogosDoTour& roteiro) {
    // A workbook of another installation: its accounts that exist here too
    // get one box each in the review.
    const QString planilha = na_saida(QStringLiteral("arquivos_importacao/planilha_ourivel_outra_casa.xlsx"));
    // The folder is created here as well, so this function doesn't depend on fotografar_importacao
    // having run before.
    QDir().mkpath(QFileInfo(planilha).path());
    if (!sintetico::escrever_planilha(planilha, sintetico::planilha_de_exemplo())) {
        console() << "não consegui escrever " << planilha << Qt::endl;
        return;
    }
    escolher(principal, QStringLiteral("Importar fatura"), 300);
    auto* botao = principal.findChild<QPushButton*>(QStringLiteral("botao_planilha_ourivel"));
    if (!botao) {
        console() << "o botão da planilha Ourivel não está na tela de importação" << Qt::endl;
        return;
    }
    // Set before the click, because click() runs the connected slots at once. The review window
    // must still be open when it returns, as it is looked up by type just below.
    roteiro.arquivos = {planilha};
    botao->click();
    esperar(400);
    DialogoPlanilhaOurivel* d = visivel<DialogoPlanilhaOurivel>();
    if (!d) {
        console() << "a revisão da planilha não abriu" << Qt::endl;
        return;
    }
    fotografar(d, QStringLiteral("planilha_ourivel_revisao"));
    // One account left out, then the merge and its summary box.
    const QList<QCheckBox*> marcas = d->findChildren<QCheckBox*>(QStringLiteral("check_conta_repetida"));
    // back() needs a non-empty list, and a workbook with no repeated account gives no boxes. Only
    // the last box found is cleared; the others keep their state.
    if (!marcas.isEmpty()) marcas.back()->setChecked(false);
    esperar(100);
    fotografar(d, QStringLiteral("planilha_ourivel_revisao_uma_desmarcada"));
    if (auto* confirmar = achar<QPushButton>(d, "botao_confirmar_planilha")) confirmar->click();
    esperar(300);
    // The window is looked up again instead of reusing d, since the confirmation may already have
    // closed it.
    fechar(visivel<DialogoPlanilhaOurivel>());
}

}  // namespace ourivel::tour
