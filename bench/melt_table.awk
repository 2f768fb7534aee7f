# Writes a CSV table of `rows` melts for the batch program (awk -v rows=N -f melt_table.awk).
# Half of the rows ask for the iron split at a DNNO offset, half for the oxygen fugacity of a
# given Fe2O3 and FeO; the melts are basalts, andesites, rhyolites and hydrous basalts with every
# oxide varied by up to 5 %, spread over 1000-1300 degrees C and 0-10 kbar. The seed is fixed,
# so the same `rows` always give the same table.
BEGIN {
  srand(583608);
  # SiO2 TiO2 Al2O3 FeOT MnO MgO CaO Na2O K2O P2O5 H2O
  melt[0] = "50.0 1.5 15.0 10.0 0.2 8.0 11.0 2.5 0.5 0.2 0.5";   # basalt
  melt[1] = "58.5 0.9 17.0 6.5 0.15 3.5 7.0 3.5 1.5 0.2 2.0";    # andesite
  melt[2] = "75.0 0.15 12.8 1.4 0.05 0.2 0.9 3.8 4.5 0.03 4.0";  # rhyolite
  melt[3] = "48.5 1.0 16.5 9.0 0.2 7.0 11.5 2.6 0.4 0.2 5.5";    # hydrous arc basalt
  print "sample,SiO2,TiO2,Al2O3,FeOT,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,DNNO";
  for (i = 0; i < rows; i++) {
    split(melt[i % 4], w, " ");
    for (k = 1; k <= 11; k++) w[k] = sprintf("%.2f", w[k] * (0.95 + 0.1 * rand()));
    t = sprintf("%.2f", 1273.15 + 300 * rand());
    p = sprintf("%.3f", 10 * rand());
    if (i % 2 == 0) {
      iron = w[4] ",,"; offset = sprintf("%.2f", 4 * rand() - 2);
    } else {
      ferric = 0.1 + 0.3 * rand();
      iron = sprintf(",%.2f,%.2f", w[4] * ferric * 1.1113, w[4] * (1 - ferric)); offset = "";
    }
    printf "S%07d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", i, w[1], w[2], w[3], iron,
           w[5], w[6], w[7], w[8], w[9], w[10], w[11], t, p, offset;
  }
}
