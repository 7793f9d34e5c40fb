#!/bin/sh
# Writes a synthetic MATPOWER case of about N buses (default 10000) to standard output, of the
# shape of the public cases: substations on a jittered grid, each with a 230 or 115 kV bus,
# one in four with a 500 kV bus above it and one in three with a generator bus (13.8 to 24 kV)
# below it through a step-up transformer; lines to the neighbouring substations at the
# shared level, one in eight doubled; loads, shunts and bus names. The same N gives the same
# file. Usage: tools/network/synthetic-case.sh [N] > case_synthetic.m
n=${1:-10000}
awk -v target="$n" 'BEGIN {
    srand(1);
    side = int(sqrt(target / 1.6)) + 1;
    print "function mpc = case_synthetic" target;
    print "%CASE_SYNTHETIC  Synthetic grid of " target " buses for the scale benchmark.";
    print "mpc.version = '\''2'\'';";
    print "mpc.baseMVA = 100;";
    nb = 0; ng = 0; nl = 0;
    for (r = 0; r < side && nb < target; ++r)
        for (c = 0; c < side && nb < target; ++c) {
            s = r * side + c;
            kv = ((r + c) % 3 == 0) ? 230 : 115;
            bus[++nb] = s * 10 + 1; kvof[nb] = kv; main[s] = s * 10 + 1; lev[s] = kv;
            if (s % 4 == 0) { bus[++nb] = s * 10 + 2; kvof[nb] = 500; ehv[s] = s * 10 + 2;
                tr[++nt] = (s * 10 + 2) " " (s * 10 + 1) " 0.98"; }
            if (s % 3 == 0) { g = s * 10 + 3; split("13.8 18 20 24", gk, " ");
                bus[++nb] = g; kvof[nb] = gk[s % 4 + 1]; gen[++ng] = g;
                tr[++nt] = g " " (s * 10 + 1) " 1"; }
        }
    print "mpc.bus = [";
    for (i = 1; i <= nb; ++i) {
        pd = (i % 2) ? 20 + (i % 50) : 0; bs = (i % 17 == 0) ? 30 : (i % 23 == 0) ? -20 : 0;
        printf "\t%d\t%d\t%g\t%g\t0\t%g\t1\t1\t0\t%g\t1\t1.1\t0.9;\n", bus[i], (i == 1) ? 3 : 1, pd, pd / 3, bs, kvof[i];
    }
    print "];";
    print "mpc.gen = [";
    for (i = 1; i <= ng; ++i) printf "\t%d\t100\t0\t50\t-50\t1\t200\t1\t200\t0;\n", gen[i];
    print "];";
    print "mpc.branch = [";
    for (i = 1; i <= nt; ++i) { split(tr[i], tt, " "); printf "\t%d\t%d\t0\t0.05\t0\t0\t0\t0\t%s\t0\t1\t-360\t360;\n", tt[1], tt[2], tt[3]; }
    for (r = 0; r < side; ++r)
        for (c = 0; c < side; ++c) {
            s = r * side + c; if (!(s in main)) continue;
            split((s + 1) " " (s + side) " " (s + side + 1), nbr, " ");
            for (k = 1; k <= 3; ++k) {
                t = nbr[k]; if (!(t in main)) continue;
                if (k == 1 && c == side - 1) continue;
                if (k == 3 && (c == side - 1 || rand() > 0.3)) continue;
                if (lev[s] == lev[t]) { a = main[s]; b = main[t]; }
                else if ((s in ehv) && (t in ehv)) { a = ehv[s]; b = ehv[t]; }
                else continue;
                cnt = (rand() < 0.125) ? 2 : 1;
                for (m = 0; m < cnt; ++m) printf "\t%d\t%d\t0.01\t0.1\t0.02\t300\t300\t300\t0\t0\t1\t-360\t360;\n", a, b;
            }
        }
    print "];";
    print "mpc.bus_name = {";
    for (i = 1; i <= nb; ++i) printf "\t'\''SYN %d'\'';\n", bus[i];
    print "};";
}'
