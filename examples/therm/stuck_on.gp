# The detection on the measures of a thermostat stuck on, as `make example`
# runs it: the bounds of room.xd that the most probable trajectory predicts
# (the first two numbers of each row of the display file, one row per time
# step from 0) against the measures of room.xd (the first number of each
# line of the measure file), up to the last step of the run. Run from the
# application's folder by the application's own command `gnuplot stuck_on.gp`.
set terminal png noenhanced size 900,500
set output 'stuck_on.png'
stats 'disp/stuck_on.dat' using 0 nooutput
set xrange [0:STATS_max]
set title 'Detection on obs/stuck_on.dat'
set xlabel 'time step'
set ylabel 'room.xd'
set key top right
plot 'disp/stuck_on.dat' using 0:1 with lines lw 2 title 'lower bound of the most probable trajectory', \
     'disp/stuck_on.dat' using 0:2 with lines lw 2 title 'upper bound', \
     'obs/stuck_on.dat' using 0:1 with points pt 7 ps 0.7 title 'measure'
