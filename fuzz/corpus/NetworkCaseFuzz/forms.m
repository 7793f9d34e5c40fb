function mpc = forms
%FORMS  What the format allows that the public cases happen not to use.
mpc.version = '2';
mpc.baseMVA = 100;
mpc.bus = [
	7	3	0	0	0	0	1	1	0	138	1	1.1	0.9; % a comment after a row
	3	1	20	5	0	-10	1	1	0	0	1	1.1	0.9
	12	1	1e1	...
		0	0	0	1	1	0	13.8	1	1.1	0.9;  5 2 0 0 0 0 1 1 0 345 1 1.1 0.9;
];
mpc.gen = [ 5, 100, 0, 50, -50, 1, 200, 0, 200, 0 ];
mpc.branch = [
	7	3	0.01	0.1	0	0	0	0	0	0	0	-360	360;
	7	12	0.01	0.1	0	0	0	0	1.05	5	1	-360	360;
	7	5	0.01	0.1	0	0	0	0	1	0	1	-360	360;
	7	5	0.01	0.1	0	0	0	0	1	0	1	-360	360;
];
mpc.gencost = [ 2 0 0 3 0.1 10 0 ];
mpc.bus_name = { 'A ''quoted'' name'; 'B'; 'C  two  blanks'; "D" };
mpc.other = { {1, 'x'}, [1 2; 3 4] };
