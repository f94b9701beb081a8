#pragma once

#include <QString>

// The profit receipt ("recibo"): one A4 page in the program's dark theme with
// one or two identical copies ("vias") of a payment receipt.
namespace ourivel {

// What the receipt shows. Texts are printed as given (the reports screen trims
// them); money is in reais.
struct DadosRecibo {
    QString empresa;        // company or legal name of the payer
    QString empresa_doc;    // its CNPJ or CPF
    QString referente;      // what the payment refers to
    QString valor_extenso;  // amount in words; empty prints the gross amount in words
    QString conta;          // account, bank or form of receipt
    QString favorecido;     // receiver
    QString favorecido_doc;
    QString recibo;     // receipt number
    QString talao;      // receipt-book number
    QString vias;       // "1" for one copy; anything else gives two
    QString documento;  // the receiver's identity document
    QString orgao;      // its issuing body
    QString localidade;
    QString observacao;
    QString data;             // "dd/mm/yyyy HH:MM"
    double valor_num = 0;     // gross
    double desconto_num = 0;  // discount
    double liquido_num = 0;   // net
};

// Writes the receipt to `caminho`, replacing the file only once the whole PDF
// is ready (a failed write leaves no half file there). `identidade` is the
// footer's "Gerado por" text (identidade_texto_relatorio); the footer's moment
// comes from the clock.
//
// Throws Erro, with the sentence the screen shows, for a gross amount of 0 or
// less, a negative discount, a discount above the gross amount, a failure of
// the PDF library, or a file that cannot be written.
void gerar_pdf_recibo_lucros(const QString& caminho, const DadosRecibo& dados, const QString& identidade);

// The amount refusals of gerar_pdf_recibo_lucros on their own (Erro with the
// same sentences), so a form can be checked before a file is asked for.
void validar_dados_recibo(const DadosRecibo& dados);

}  // namespace ourivel
