import { expect, test } from 'vitest';
import { readTypedNumber } from './typed-number';

test.each([
	['', { kind: 'empty' }],
	['   ', { kind: 'empty' }],
	['3,5', { kind: 'number', value: 3.5 }],
	['3.5', { kind: 'number', value: 3.5 }],
	[' 6,25 ', { kind: 'number', value: 6.25 }],
	[',5', { kind: 'number', value: 0.5 }],
	['.5', { kind: 'number', value: 0.5 }],
	['5,', { kind: 'number', value: 5 }],
	['-1,5', { kind: 'number', value: -1.5 }],
	['4,5 puntos', { kind: 'number', value: 4.5 }],
	['1e-7', { kind: 'number', value: 1e-7 }],
	['7', { kind: 'number', value: 7 }],
	['abc', { kind: 'invalid' }],
	[',', { kind: 'invalid' }],
	['-', { kind: 'invalid' }],
	['1e999', { kind: 'invalid' }]
])('readTypedNumber(%j)', (text, read) => {
	expect(readTypedNumber(text)).toEqual(read);
});
