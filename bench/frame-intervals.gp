# The distribution of frame intervals, springchain beside bare GLX, at rest and with the
# pointer moving. Called by run.sh with data (framePacing's intervals.dat) and out (the PNG).
set terminal pngcairo size 900,700 font "sans,10"
set output out
set multiplot layout 2,1 title "Intervals between buffer swaps at a target of 50 fps, 10 s each (Xvfb, Mesa llvmpipe)"
set logscale y
set yrange [0.7:1000]
set xrange [10:30]
set xtics 2
set grid xtics ytics
set ylabel "frames per 0.1 ms"
set key top right
# Empty bins sit on the floor of the log scale.
count(n) = n > 0 ? n : 0.7
set title "at rest"
plot data using 1:(count($2)) with histeps lw 2 title "springchain", \
     data using 1:(count($3)) with histeps lw 2 dt 2 title "bare GLX"
set title "pointer moving"
set xlabel "interval (ms); the end bins hold all intervals beyond them"
plot data using 1:(count($4)) with histeps lw 2 title "springchain", \
     data using 1:(count($5)) with histeps lw 2 dt 2 title "bare GLX"
unset multiplot
