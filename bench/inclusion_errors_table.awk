# Writes a CSV table of `rows` melt inclusions with typical microprobe errors for the batch
# program's Monte Carlo draws (awk -v rows=N -f inclusion_errors_table.awk): the basaltic
# inclusion of docs/uncertainty.md, every oxide varied by up to 5 %, 14 uncertain inputs per row
# (SiO2 ±0.5 wt%, the other oxides ±2-10 %, H2O ±10 %, T ±20 K, P ±0.5 kbar). Even rows give a
# XANES Fe3+/ΣFe (±0.02) for the oxygen fugacity, odd rows split their iron at an exact ΔFMQ.
# The seed is fixed, so the same `rows` always give the same table.
BEGIN {
  srand(1150);
  split("SiO2 TiO2 Al2O3 FeOT MnO MgO CaO Na2O K2O P2O5 H2O", name, " ");
  split("49.5 1.2 16.0 9.5 0.18 7.5 11.5 2.8 0.6 0.25 2.5", wt, " ");
  # The absolute sd of SiO2, then the relative ones (%) of the others.
  split("0.5 5 2 3 10 3 3 5 5 10 10", sd, " ");
  header = "sample";
  for (k = 1; k <= 11; k++) {
    header = header "," name[k] "," name[k] (k == 1 ? "_sd" : "_sd_pct");
  }
  print header ",Fe3_FeT,Fe3_FeT_sd,T_K,T_K_sd,P_kbar,P_kbar_sd,DFMQ";
  for (i = 0; i < rows; i++) {
    line = sprintf("MI%06d", i);
    for (k = 1; k <= 11; k++) {
      line = line sprintf(",%.2f,%s", wt[k] * (0.95 + 0.1 * rand()), sd[k]);
    }
    if (i % 2 == 0) {
      iron = sprintf("%.3f,0.02", 0.15 + 0.1 * rand()); offset = "";
    } else {
      iron = ","; offset = sprintf("%.2f", 2 * rand() - 0.5);
    }
    printf "%s,%s,%.2f,20,%.2f,0.5,%s\n", line, iron, 1373.15 + 100 * rand(), 1 + 2 * rand(),
           offset;
  }
}
