#!/usr/bin/env python3
"""Makes the boleto lines of boleto_test.cpp: bar codes built field by field,
their check digits computed here, apart from the program's own code, and
printed as the lines a bill shows. Run it to regenerate the table's values."""
from datetime import date, timedelta


def mod10(d):
    soma, peso = 0, 2
    for c in reversed(d):
        p = int(c) * peso
        soma += p // 10 + p % 10
        peso = 3 - peso
    return (10 - soma % 10) % 10


def resto11(d):
    soma, peso = 0, 2
    for c in reversed(d):
        soma += int(c) * peso
        peso = 2 if peso == 9 else peso + 1
    return soma % 11


def mod11_banco(d):
    dv = 11 - resto11(d)
    return 1 if dv in (0, 10, 11) else dv


def mod11_arrecadacao(d):
    r = resto11(d)
    return 0 if r in (0, 1) else 11 - r


def fator(venc):
    base = date(1997, 10, 7)
    dias = (venc - base).days
    return dias if dias <= 9999 else (venc - date(2025, 2, 22)).days + 1000


def boleto(banco, moeda, fator_txt, centavos, livre):
    assert len(livre) == 25
    corpo = banco + moeda + fator_txt + "%010d" % centavos + livre
    dv = mod11_banco(corpo)
    codigo = corpo[:4] + str(dv) + corpo[4:]
    c1 = codigo[0:4] + codigo[19:24]
    c2 = codigo[24:34]
    c3 = codigo[34:44]
    c1 += str(mod10(c1))
    c2 += str(mod10(c2))
    c3 += str(mod10(c3))
    return codigo, "%s.%s %s.%s %s.%s %s %s" % (c1[:5], c1[5:], c2[:5], c2[5:], c3[:5], c3[5:], codigo[4],
                                                 codigo[5:19])


def conta(segmento, ident, centavos, resto):
    assert len(resto) == 29
    modulo = mod10 if ident in "67" else mod11_arrecadacao
    corpo = "8" + segmento + ident + "%011d" % centavos + resto
    codigo = corpo[:3] + str(modulo(corpo)) + corpo[3:]
    blocos = [codigo[i:i + 11] for i in range(0, 44, 11)]
    return codigo, " ".join("%s-%d" % (b, modulo(b)) for b in blocos)


def so_digitos(linha):
    return "".join(c for c in linha if c.isdigit())


def trocar(digitos, pos):
    return digitos[:pos] + str((int(digitos[pos]) + 1) % 10) + digitos[pos + 1:]


def refazer_bloco(digitos, ident, bloco):
    # The block's own check digit made right again after a change inside it,
    # so that only the general check digit can catch the change.
    modulo = mod10 if ident in "67" else mod11_arrecadacao
    ini = bloco * 12
    return digitos[:ini + 11] + str(modulo(digitos[ini:ini + 11])) + digitos[ini + 12:]


casos = [
    ("itau apos o reinicio", boleto("341", "9", "%04d" % fator(date(2026, 10, 15)), 123456,
                                    "1790010435100479102015000")),
    ("bb antes do reinicio", boleto("001", "9", "%04d" % fator(date(2024, 12, 20)), 8990,
                                    "0000002811502900012345617")),
    ("caixa fator zero", boleto("104", "9", "0000", 25000, "1234567890123456789012345")),
    ("nubank ultimo fator", boleto("260", "9", "9999", 10000, "0001000200030004000500060")),
    ("nubank primeiro fator", boleto("260", "9", "1000", 10000, "0001000200030004000500060")),
    ("banco fora da tabela", boleto("999", "9", "%04d" % fator(date(2026, 9, 30)), 4599,
                                    "5555544444333332222211111")),
    ("valor em aberto", boleto("237", "9", "%04d" % fator(date(2026, 11, 5)), 0, "3381260000000000012345670")),
    ("outra moeda", boleto("033", "0", "%04d" % fator(date(2026, 11, 5)), 5000, "9000000000000000000000001")),
    ("fator abaixo de mil", boleto("756", "9", "0500", 7700, "1111122222333334444455555")),
    ("luz modulo 10", conta("3", "6", 18745, "00480000000202609000123456789")),
    ("agua modulo 11", conta("2", "8", 9530, "00160000000123456789012345678")),
    ("indice modulo 10", conta("5", "7", 120000, "00010000000000000000000000042")),
    ("indice modulo 11", conta("1", "9", 50000, "00020000000000000000000000042")),
]
# A bank bar code whose general check digit comes from the 0, 10 or 11 rule.
for n in range(1000):
    livre = "%025d" % (n * 7919)
    corpo = "748" + "9" + "%04d" % fator(date(2026, 12, 1)) + "%010d" % 31415 + livre
    if 11 - resto11(corpo) in (10, 11):
        casos.append(("dv geral vira 1", boleto("748", "9", "%04d" % fator(date(2026, 12, 1)), 31415, livre)))
        break
# A mod-11 bill where a remainder of 0 or 1 makes a check digit 0.
for n in range(1000):
    resto = "%029d" % (n * 104729)
    codigo, linha = conta("4", "8", 7990, resto)
    if any(resto11(codigo[i:i + 11]) in (0, 1) for i in range(0, 44, 11)):
        casos.append(("resto 0 ou 1 da digito 0", (codigo, linha)))
        break

for nome, (codigo, linha) in casos:
    print('{"%s", "%s", "%s"},' % (nome, linha, codigo))

print()
# A bill whose third digit is outside 6 to 9, its check digits right by modulo 10.
corpo = "835" + "%011d" % 18745 + "00480000000202609000123456789"
codigo = corpo[:3] + str(mod10(corpo)) + corpo[3:]
print('{"terceiro digito da conta fora de 6 a 9", "%s"},' %
      "".join(codigo[i:i + 11] + str(mod10(codigo[i:i + 11])) for i in range(0, 44, 11)))
bb = so_digitos(dict(casos)["itau apos o reinicio"][1])
for nome, pos in [("dv do campo 1", 9), ("dv do campo 2", 20), ("dv do campo 3", 31), ("dv geral", 32),
                  ("digito do valor", 40), ("digito do fator", 34), ("digito do campo livre", 12)]:
    print('{"boleto: %s", "%s"},' % (nome, trocar(bb, pos)))
for chave, ident in [("luz modulo 10", "6"), ("agua modulo 11", "8")]:
    c = so_digitos(dict(casos)[chave][1])
    for bloco in range(4):
        print('{"%s: dv do bloco %d", "%s"},' % (chave, bloco + 1, trocar(c, bloco * 12 + 11)))
    print('{"%s: dv geral", "%s"},' % (chave, refazer_bloco(trocar(c, 3), ident, 0)))
    print('{"%s: digito do valor", "%s"},' % (chave, refazer_bloco(trocar(c, 13), ident, 1)))
