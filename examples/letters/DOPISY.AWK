# Z adres v ADRESY.CSV udela ridici skript DOPISY.TXT, jeden prikaz na dopis:
#   awk -f DOPISY.AWK ADRESY.CSV > DOPISY.TXT
# Sloupce: soubor, osloveni, rod (m nebo z), cislo objednavky, darek (ano/ne).
# Prvni radek jsou nazvy sloupcu. Radky skriptu konci CR LF.
BEGIN { FS = ","; ORS = "\r\n"; print "; Dopisy podle ADRESY.CSV, vytvoril DOPISY.AWK" }
{ sub(/\r$/, "") }
NR == 1 || NF == 0 { next }
{
  priznaky = ($3 == "m" ? ", muz" : "") ($5 == "ano" ? ", darek" : "")
  print $1 " = DOPIS.TPL(osloveni=" $2 "%, cislo=" $4 "%" priznaky ")"
}
