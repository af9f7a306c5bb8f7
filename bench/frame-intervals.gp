# The distribution of frame intervals, springchain beside bare GLX, at rest and with the
# pointer moving. Called by run.sh with dir (the interval files) and out (the PNG).
set terminal pngcairo size 900,520 font "sans,10"
set output out
set title "Frame intervals at a target of 50 fps, 10 s each (Xvfb, Mesa llvmpipe)"
set xlabel "interval between buffer swaps (ms)"
set ylabel "frames per 0.1 ms bin"
set logscale y
set yrange [0.8:*]
set xrange [14:26]
set grid xtics ytics
set key top right
bin(x) = 0.1 * floor(x / 0.1) + 0.05
plot dir."/intervals-springchain-rest.dat" using (bin($1)):(1) smooth frequency with steps lw 2 title "springchain, at rest", \
     dir."/intervals-bare-rest.dat" using (bin($1)):(1) smooth frequency with steps lw 2 dt 2 title "bare GLX, at rest", \
     dir."/intervals-springchain-moving.dat" using (bin($1)):(1) smooth frequency with steps lw 2 title "springchain, pointer moving", \
     dir."/intervals-bare-moving.dat" using (bin($1)):(1) smooth frequency with steps lw 2 dt 2 title "bare GLX, pointer moving"
